/*
 * Copies the finished OpenGL frame into an 8-bit RGB image and moves such images to and from PNG
 * files. The three functions share one pixel layout: rows run top to bottom with no padding, so
 * pixel (x, y) starts at byte (y * width + x) * 3. Capturing needs a current GL context, while the
 * PNG functions need none and report failure as false plus a text in `error`.
 */
#include "desktop/Screenshot.hpp"

#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace tb {

// Packs the pixel as 0xRRGGBB, so red 255, green 128, blue 0 reads as 0xFF8000. The bounds test
// uses width and height, not the vector's size, so `rgb` must hold width * height * 3 bytes.
std::uint32_t Image8::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

Image8 captureFramebuffer(int width, int height) {
    Image8 image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::vector<std::uint8_t> upsideDown(image.rgb.size());
    // The default alignment of 4 pads rows: at width 5 a row is 15 bytes but would take 16, and
    // the buffer has no room for that.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, upsideDown.data());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // At height 720, image row 0 is copied from GL row 719.
    for (int y = 0; y < height; ++y)  // GL rows start at the bottom
        std::memcpy(&image.rgb[static_cast<std::size_t>(y) * row],
                    &upsideDown[static_cast<std::size_t>(height - 1 - y) * row], row);
    return image;
}

namespace {
// Closes the file on each return path of writePng. unique_ptr skips the deleter for null, so a
// failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool writePng(const std::string& path, const Image8& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = "empty image";
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both failures, since `info` stays null when `png` could not be created.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // With no custom error handler, libpng reports an error in the calls below by jumping back
    // here with a non-zero value. This must therefore stand before the first of them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    // Screenshots are taken every frame in benchmarks of the capture path; fast beats small.
    png_set_compression_level(png, 3);
    // The header fixes size and pixel format, so it has to be set before png_write_info and the
    // rows.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.rgb[static_cast<std::size_t>(y) * image.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Works in two steps: the first reads the header, which gives the size for the buffer, and the
// second decodes the pixels into it.
bool readPng(const std::string& path, Image8& image, std::string& error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = path + ": " + img.message;
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which derives the byte count from it: 3 bytes a pixel here.
    img.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(img.width);
    image.height = static_cast<int>(img.height);
    image.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, image.rgb.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace tb
