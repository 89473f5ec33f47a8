#pragma once
// Small helpers around shader compilation; errors come back as text for the log.
#include <epoxy/gl.h>

#include <string>

namespace tb::gfx {

// Compiles and links a vertex + fragment program; returns 0 and fills `error` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace tb::gfx
