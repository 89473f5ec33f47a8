#pragma once
// A picture painted on the CPU and drawn over the finished frame at a place given in pixels: the
// frame-time readout and the notices. Its fragment shader reads the picture as `uImage` at `vUv`.
#include <epoxy/gl.h>

#include <string>

namespace tb::gfx {

class ScreenImage {
public:
    ScreenImage() = default;
    ~ScreenImage();  // needs the GL context still current
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    bool init(const char* fragmentSource, std::string& error);
    bool ready() const { return program_ != 0; }
    // RGBA, 8 bits a channel, top row first.
    void upload(int width, int height, const unsigned char* rgba);
    int width() const { return w_; }
    int height() const { return h_; }
    // Draws it with its top-left corner `x`, `y` pixels from the window's top-left, blended over
    // what is there.
    void draw(int x, int y, int windowWidth, int windowHeight) const;

private:
    GLuint program_ = 0, vao_ = 0, texture_ = 0;
    GLint rectLoc_ = -1, imageLoc_ = -1;
    int w_ = 0, h_ = 0;
};

}  // namespace tb::gfx
