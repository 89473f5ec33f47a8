#pragma once
// Reading the finished frame back and writing it as a PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace tb {

struct Image8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel

    // Pixel (x, y) from the top-left; out-of-range reads give black.
    std::uint32_t at(int x, int y) const;
};

// Reads the current GL framebuffer (the back buffer before the swap).
Image8 captureFramebuffer(int width, int height);

bool writePng(const std::string& path, const Image8& image, std::string& error);
bool readPng(const std::string& path, Image8& image, std::string& error);

}  // namespace tb
