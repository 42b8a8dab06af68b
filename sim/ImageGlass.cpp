/*
 * Decodes a PNG into memory once, then answers colour lookups at positions in inches from that
 * copy. The loader checks the resolution, reads the header and checks the size before it allocates
 * and decodes the pixels. Each failed step returns early with a message and a null glass.
 */
#include "sim/ImageGlass.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sim {

namespace {

class ImageGlass final : public Glass {
public:
    ImageGlass(uint32_t width, uint32_t height, double dpi, std::vector<uint16_t> pixels)
        : m_width(width), m_height(height), m_dpi(dpi), m_pixels(std::move(pixels))
    {
    }

    Colour at(double x, double y) const override
    {
        const double column = std::floor(x * m_dpi), row = std::floor(y * m_dpi);
        // Compared as doubles, before the casts below, because converting a negative or oversized
        // double to an integer is undefined. At 300 dpi and 600 pixels wide, x = 1.999 gives
        // column 599, while x = 2.0 gives 600 and so the backing.
        if (x < 0 || y < 0 || column >= m_width || row >= m_height)
            return kLidBacking;
        const uint16_t* p = &m_pixels[(size_t(row) * m_width + size_t(column)) * 3];
        return {p[0] / 65535.0, p[1] / 65535.0, p[2] / 65535.0};
    }

private:
    uint32_t m_width, m_height;
    double m_dpi;
    std::vector<uint16_t> m_pixels;  // linear RGB
};

std::string Failure(const std::string& path, const std::string& why)
{
    return "image glass \"" + path + "\": " + why;
}

} // namespace

ImageGlassResult LoadImageGlass(const std::string& path, double dpi)
{
    ImageGlassResult result;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(dpi > 0 && dpi <= 100000)) {
        result.error = Failure(path, "the resolution must be above 0 and at most 100000 dpi");
        return result;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        result.error = Failure(path, image.message[0] ? image.message : "cannot be read as a PNG file");
        png_image_free(&image);
        return result;
    }
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass the limit.
    if (image.width == 0 || image.height == 0 || uint64_t(image.width) * image.height > kMaxImageGlassPixels) {
        result.error = Failure(path, "the image is empty or larger than the glass model takes");
        png_image_free(&image);
        return result;
    }
    // Linear 16-bit RGB; transparency is laid over the lid's dark backing.
    image.format = PNG_FORMAT_LINEAR_RGB;
    std::vector<uint16_t> pixels(size_t(image.width) * image.height * 3);
    png_color background{5, 5, 5};
    // Row stride 0 means rows packed without padding, which the index in at() relies on.
    if (!png_image_finish_read(&image, &background, pixels.data(), 0, nullptr)) {
        result.error = Failure(path, image.message[0] ? image.message : "the image data is damaged");
        png_image_free(&image);
        return result;
    }
    result.glass = std::make_shared<ImageGlass>(image.width, image.height, dpi, std::move(pixels));
    png_image_free(&image);
    return result;
}

} // namespace sim
