// 8-bit RGBA PNG reading and writing for the asset tools (libpng; no metadata chunks, so the
// same pixels always give the same bytes).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, rows top to bottom, straight alpha
};

namespace detail {

// Owns one C stream. A failed open throws, so a constructed File has a non-null handle, and the
// destructor closes it on normal and exceptional exits alike. Copying is deleted because two
// owners would close the same stream twice.
struct File {
    explicit File(const std::string& path, const char* mode)
        : handle(std::fopen(path.c_str(), mode)) {
        if (!handle)
            throw std::runtime_error("cannot open " + path);
    }
    ~File() { std::fclose(handle); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    FILE* handle;
};

}  // namespace detail

inline RgbaImage readRgbaPng(const std::string& path) {
    detail::File file(path, "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
        throw std::runtime_error("libpng did not start");
    RgbaImage image;
    std::vector<png_bytep> rows;
    // setjmp returns 0 when first called. When libpng meets an error it jumps back here with a
    // non-zero value, and the failure then becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error(path + " is not a readable PNG");
    }
    png_init_io(png, file.handle);
    png_read_info(png, info);
    // Whatever the stored format, hand back 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Opaque alpha goes only to images that still have none: png_set_expand has already turned a
    // transparency chunk into real alpha.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the transformations above, since it updates info to the four-byte pixels that
    // the buffer size below counts on.
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    // The pointers aim into pixels, so the buffer needs its final size first. At width 10, row 3
    // starts at byte 3 * 10 * 4 = 120.
    for (int y = 0; y < image.height; ++y)
        rows.push_back(&image.pixels[static_cast<size_t>(y) * image.width * 4]);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

// Opening truncates the file, so a caller that rewrites a picture in place must have finished
// reading it.
inline void writeRgbaPng(const std::string& path, const RgbaImage& image) {
    detail::File file(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
        throw std::runtime_error("libpng did not start");
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, file.handle);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.pixels[static_cast<size_t>(y) * image.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace assets
