/*
 * Decodes a PNG with libpng and asks for no conversions, so a test sees the samples as the file
 * packs them. ReadPng opens and closes the file around Decode, and Sample then picks single values
 * out of the rows. After a false result the PngFile may be partly filled.
 */
#include "PngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

uint32_t PngFile::Sample(uint32_t x, uint32_t y, int c) const
{
    const std::vector<uint8_t>& row = rows[y];
    if (bitDepth == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    // Samples are interleaved: with 3 channels, x 2 and c 1 give index 7, which at 16 bits is
    // bytes 14 and 15.
    const size_t index = size_t(x) * channels + c;
    if (bitDepth == 16)
        return uint32_t(row[index * 2]) << 8 | row[index * 2 + 1];
    return row[index];
}

namespace {

bool Decode(FILE* file, PngFile& png)
{
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = reader ? png_create_info_struct(reader) : nullptr;
    if (!info) {
        png_destroy_read_struct(&reader, nullptr, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here, so this has to come before the reading calls.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        return false;
    }
    png_init_io(reader, file);
    png_read_info(reader, info);
    png.width = png_get_image_width(reader, info);
    png.height = png_get_image_height(reader, info);
    png.bitDepth = png_get_bit_depth(reader, info);
    png.channels = png_get_channels(reader, info);
    int unit = 0;
    png_get_pHYs(reader, info, &png.xPixelsPerMetre, &png.yPixelsPerMetre, &unit);
    png.rows.assign(png.height, std::vector<uint8_t>(png_get_rowbytes(reader, info)));
    for (auto& row : png.rows)
        png_read_row(reader, row.data(), nullptr);
    // Reads on to the end chunk, so a file cut off after its last row still fails.
    png_read_end(reader, nullptr);
    png_destroy_read_struct(&reader, &info, nullptr);
    return true;
}

} // namespace

bool ReadPng(const std::string& path, PngFile& png)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = Decode(file, png);
    std::fclose(file);
    return ok;
}
