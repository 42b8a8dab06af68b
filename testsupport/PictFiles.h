// PICT files for the picture tests: the opcodes of a picture with their offsets (link
// mac_pict_format), and the pixels ImageMagick decodes a file to.
#pragma once

#include "platform/quickdraw/PictFormat.h"
#include "testsupport/OutsideTool.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One opcode of a picture: where it starts, and for pixel opcodes the destination and whether
// a pad byte followed the pixel data.
struct PictOpcode {
    size_t offset = 0;
    uint16_t opcode = 0;
    Rect dst{};
    bool padded = false;
};

// The opcodes of version 2 picture data (from its size field on, as in a handle), up to and
// with the end. False, with what went wrong, for an opcode this walk does not know, one at an
// odd offset, or data that ends early.
inline bool WalkPicture(const uint8_t* data, size_t size, std::vector<PictOpcode>& opcodes, std::string& error)
{
    opcodes.clear();
    size_t at = 10;
    auto u16 = [&](size_t p) { return uint16_t(data[p] << 8 | data[p + 1]); };
    while (true) {
        if (at % 2) {
            error = "opcode at odd offset " + std::to_string(at);
            return false;
        }
        if (at + 2 > size) {
            error = "no end";
            return false;
        }
        PictOpcode op;
        op.offset = at;
        op.opcode = u16(at);
        at += 2;
        size_t skip = 0;
        switch (op.opcode) {
        case pict::opNOP: case pict::opDefHilite: break;
        case pict::opVersion: skip = 2; break;
        case pict::opHeader: skip = 24; break;
        case pict::opRGBFgCol: case pict::opRGBBkCol: case pict::opOpColor: skip = 6; break;
        case pict::opClip:
            if (at + 2 > size) { error = "truncated region"; return false; }
            skip = u16(at);
            break;
        case pict::opEndPic:
            opcodes.push_back(op);
            return true;
        case pict::opBitsRect: case pict::opBitsRgn: case pict::opPackBitsRect: case pict::opPackBitsRgn:
        case pict::opDirectBitsRect: case pict::opDirectBitsRgn: {
            pict::PixelOp pixels;
            size_t read = at;
            const pict::ReadFn reader = [&](uint8_t* dst, size_t n) {
                if (read + n > size) return false;
                std::memcpy(dst, data + read, n);
                read += n;
                return true;
            };
            if (!pict::ReadPixelOp(op.opcode, reader, pixels, &error))
                return false;
            op.dst = pixels.dstRect;
            op.padded = pixels.padded;
            at = read;
            break;
        }
        default:
            error = "unknown opcode " + std::to_string(op.opcode) + " at " + std::to_string(op.offset);
            return false;
        }
        if (at + skip > size) {
            error = "truncated opcode at " + std::to_string(op.offset);
            return false;
        }
        at += skip;
        opcodes.push_back(op);
    }
}

// An image decoded by ImageMagick, as 8-bit RGB.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

// Decodes the PICT file through ImageMagick into a PPM in the scratch folder; false when
// ImageMagick is missing or refuses the file.
inline bool DecodeWithImageMagick(const std::filesystem::path& pict, const std::filesystem::path& scratch,
                                  DecodedImage& image, std::string& error)
{
    const std::string convert = FindImageMagick();
    if (convert.empty()) {
        error = "ImageMagick is missing (scripts/install-deps installs it)";
        return false;
    }
    const std::filesystem::path ppm = scratch / (pict.filename().string() + ".ppm");
    const std::filesystem::path log = scratch / (pict.filename().string() + ".log");
    if (RunProgram(convert, {"pict:" + pict.string(), "ppm:" + ppm.string()}, log.string()) != 0) {
        const std::vector<uint8_t> said = ReadFileBytes(log);
        error = "ImageMagick refused " + pict.string() + ": " + std::string(said.begin(), said.end());
        return false;
    }
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) {
        error = "not an 8-bit PPM";
        return false;
    }
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    if (!in) {
        error = "short PPM";
        return false;
    }
    return true;
}

} // namespace testsupport
