# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DFUNCTION=NAME -P EmbedBytes.cmake
# Writes a C++ file whose tb::NAME() returns the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
     "// Written by the build from ${INPUT}.\n#include <span>\n\nnamespace tb {\nnamespace {\n"
     "const unsigned char kBytes[${size}] = {\n    ${bytes}\n};\n}  // namespace\n\n"
     "std::span<const unsigned char> ${FUNCTION}() { return kBytes; }\n\n}  // namespace tb\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
