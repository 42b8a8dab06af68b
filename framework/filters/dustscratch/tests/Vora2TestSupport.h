// Synthetic scans, crafted 0x10400 blocks and a band driver that calls the library the way the
// final-image pipeline does.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/filters/dustscratch/Vora2.h"
#include "framework/filters/tests/CraftedParamFile.h"

namespace vora2_test {

using namespace vora2;

// Sixteen characters, padded with spaces. Block::file() writes the same string into the product
// entry that the requests ask for, so the two match.
inline const std::string kProduct = "QZ-71045K       ";

inline std::vector<uint8_t> InstalledFile()
{
    // A file that can't be opened yields an empty vector, not an error, so callers check for
    // emptiness or for a non-zero status.
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// An image of `bits` per pixel (8, 16, 24, 48); levels are 8-bit, stored x 257 in 16-bit
// samples unless a raw 16-bit value is set.
struct Image {
    UInt32 width = 0, height = 0, bits = 8, bytesPerLine = 0;
    std::vector<uint8_t> data;

    Image() = default;
    Image(UInt32 w, UInt32 h, UInt32 b, UInt32 pad = 3) : width(w), height(h), bits(b)
    {
        // The odd default padding puts every second row of 16-bit samples at an odd address: 200
        // pixels of 24 bits take 603 bytes.
        bytesPerLine = w * b / 8 + pad;
        data.assign(size_t(bytesPerLine) * h, 0);
    }
    int channels() const { return bits == 24 || bits == 48 ? 3 : 1; }
    bool wide() const { return bits == 16 || bits == 48; }
    uint8_t* at(UInt32 x, UInt32 y) { return &data[size_t(y) * bytesPerLine + x * bits / 8]; }
    const uint8_t* at(UInt32 x, UInt32 y) const
    {
        return &data[size_t(y) * bytesPerLine + x * bits / 8];
    }
    uint16_t raw(UInt32 x, UInt32 y, int c) const
    {
        if (!wide())
            return at(x, y)[c];
        uint16_t v;
        // Copied bytewise because the sample may be unaligned.
        std::memcpy(&v, at(x, y) + 2 * c, 2);
        return v;
    }
    void setRaw(UInt32 x, UInt32 y, int c, uint16_t v)
    {
        if (!wide())
            at(x, y)[c] = uint8_t(v);
        else
            std::memcpy(at(x, y) + 2 * c, &v, 2);
    }
    // The high byte recovers the level, since v x 257 is v x 256 + v; noise in the low byte drops
    // out.
    int level(UInt32 x, UInt32 y, int c) const { return wide() ? raw(x, y, c) >> 8 : raw(x, y, c); }
    // Sets every channel; colour pixels get a slightly tinted version of the level.
    void set(UInt32 x, UInt32 y, int level)
    {
        for (int c = 0; c < channels(); ++c) {
            // Level 120 becomes 120, 116, 112 in colour. Only the lower end is clamped, so callers
            // keep levels at 255 or less.
            int v = channels() == 3 ? level - 4 * c : level;
            v = v < 0 ? 0 : v;
            setRaw(x, y, c, uint16_t(wide() ? v * 257 : v));
        }
    }
    void fill(int level)
    {
        for (UInt32 y = 0; y < height; ++y)
            for (UInt32 x = 0; x < width; ++x)
                set(x, y, level);
    }
    // Nothing is clipped: the rectangle must lie inside the image.
    void rect(UInt32 x0, UInt32 y0, UInt32 w, UInt32 h, int level)
    {
        for (UInt32 y = y0; y < y0 + h; ++y)
            for (UInt32 x = x0; x < x0 + w; ++x)
                set(x, y, level);
    }
    // Only the pixels, not the padding at the end of each row.
    bool samePixels(const Image& o) const
    {
        // Both images must have the same size and depth; their row strides may differ.
        for (UInt32 y = 0; y < height; ++y)
            if (std::memcmp(at(0, y), o.at(0, y), width * bits / 8) != 0)
                return false;
        return true;
    }
};

struct BandRun {
    // The library's status, or -1 and -2 from RunBands for output rows that don't add up.
    int status = 0;
    Image out;
    std::vector<UInt32> rows;   // destination rows per band
    UInt32 extra = 0;
};

// Runs the image through Vora2 in bands of the given heights (the last one repeats).
inline BandRun RunBands(const Image& in, std::vector<UInt32> bands, UInt16 level, UInt16 type,
                    UInt32 resolution, const std::vector<uint8_t>& params)
{
    BandRun run;
    // Takes over the geometry; rows that no band delivers keep the input's pixels.
    run.out = in;
    run.status = Vora2BandHeight(&run.extra, resolution, resolution, level, type,
                                 kProduct.data(), params.data(), UInt32(params.size()));
    if (run.status != 0)
        return run;
    UInt32 done = 0, written = 0;
    for (size_t b = 0; done < in.height; ++b) {
        // `bands` must not be empty and its heights not zero, or the loop can't advance. With
        // {16}, 150 rows run as nine bands of 16 and one of 6.
        UInt32 lines = bands[std::min(b, bands.size() - 1)];
        lines = std::min(lines, in.height - done);
        tagVORA2_IMAGE_INFO src{in.width, in.bytesPerLine, lines, 0, kTopFromLibrary,
                                resolution, resolution, UInt16(in.bits), 0};
        // A band that covers the whole image carries both flags.
        src.bandFlags = UInt16((done == 0 ? kFirstBand : 0) |
                               (done + lines == in.height ? kLastBand : 0));
        tagVORA2_IMAGE_INFO dst{};
        // Exactly the size the pipeline allocates, so that a write past it is caught.
        std::vector<uint8_t> out(size_t(lines + run.extra) * in.bytesPerLine);
        run.status = Vora2Execute(&dst, out.data(), &src, in.at(0, done), level, SInt16(type),
                                  kProduct.data(), params.data(), UInt32(params.size()));
        if (run.status != 0)
            return run;
        // Delivered rows must follow on without gap or overlap, and the height check keeps the
        // copy below inside the image.
        if (dst.top != written || written + dst.lines > in.height) {
            run.status = -1;
            return run;
        }
        std::memcpy(run.out.at(0, written), out.data(), size_t(dst.lines) * in.bytesPerLine);
        written += dst.lines;
        run.rows.push_back(dst.lines);
        // Input and output rows are counted apart because a band may deliver another number of
        // rows than it was given; the totals must agree only at the end.
        done += lines;
    }
    if (written != in.height)
        run.status = -2;
    return run;
}

// A crafted 0x10400 block.
struct PhotoPair {
    UInt16 resolution;
    UInt8 level;
    UInt8 probeNear, probeFar;
    UInt16 edgeThreshold;
    UInt8 widthR, dominance, widthG, widthB;
    // In tenths: 25 is a radius of 2.5.
    UInt16 radius10;
    UInt8 minDeviation;
};
struct TextPair {
    UInt16 resolution;
    UInt8 level;
    UInt16 radius10;
    // Contrast, band, keep and percent, in that order; the reader refuses a contrast below the
    // band or a band below the keep value.
    UInt8 bright[4];
    UInt8 dark[4];
};
struct Block {
    std::vector<UInt16> resolutions{400};
    // Each type with its mode: 0 copies, 1 is photo, 2 is text.
    std::vector<std::pair<UInt16, UInt8>> types{{0, 1}, {0x1000, 2}, {0x2000, 0}, {0x3000, 1},
                                                 {0xF000, 1}};
    UInt8 gammaNumerator = 22, gammaDenominator = 10;
    std::vector<PhotoPair> photo{{400, 0, 1, 2, 180, 48, 55, 48, 48, 25, 20}};
    std::vector<TextPair> text{{400, 0, 25, {48, 40, 20, 55}, {48, 40, 20, 55}}};
    std::string tag = "FTPPSB  ";
    UInt32 version = 0x20001;
    UInt16 devTypeOption = 0;

    // Lays the four tables end to end without checking any value, so that tests can craft
    // malformed blocks. With the defaults they take 32, 96, 48 and 48 bytes.
    std::vector<uint8_t> file() const
    {
        std::vector<uint8_t> body;
        // Appends a zeroed table, a 16-byte header starting with the count and then the entries.
        // It returns an offset, as a later resize may move the storage.
        auto table = [&body](size_t count, size_t entry) {
            const size_t at = body.size();
            body.resize(at + 16 + count * entry, 0);
            crafted::Put32(body, at, UInt32(count));
            return at;
        };
        size_t at = table(resolutions.size(), 16);
        for (size_t i = 0; i < resolutions.size(); ++i)
            crafted::Put16(body, at + 16 + 16 * i, resolutions[i]);
        at = table(types.size(), 16);
        for (size_t i = 0; i < types.size(); ++i) {
            crafted::Put16(body, at + 16 + 16 * i, types[i].first);
            body[at + 16 + 16 * i + 2] = types[i].second;
        }
        at = table(photo.size(), 32);
        // The gamma fraction sits in the photo table's header, so all photo pairs share it.
        body[at + 4] = gammaNumerator;
        body[at + 5] = gammaDenominator;
        for (size_t i = 0; i < photo.size(); ++i) {
            const PhotoPair& p = photo[i];
            // An entry's key starts at k and its values 16 bytes later: for the second pair, at +
            // 48 and at + 64.
            const size_t k = at + 16 + 32 * i, v = k + 16;
            crafted::Put16(body, k, p.resolution);
            body[k + 2] = p.level;
            body[v] = p.probeNear;
            body[v + 1] = p.probeFar;
            crafted::Put16(body, v + 2, p.edgeThreshold);
            body[v + 4] = p.widthR;
            body[v + 5] = p.dominance;
            body[v + 6] = p.widthG;
            body[v + 7] = p.widthB;
            crafted::Put16(body, v + 8, p.radius10);
            body[v + 10] = p.minDeviation;
        }
        at = table(text.size(), 32);
        for (size_t i = 0; i < text.size(); ++i) {
            const TextPair& t = text[i];
            const size_t k = at + 16 + 32 * i, v = k + 16;
            crafted::Put16(body, k, t.resolution);
            body[k + 2] = t.level;
            crafted::Put16(body, v, t.radius10);
            std::memcpy(&body[v + 4], t.bright, 4);
            // The dark values start at v + 10, not directly after the bright ones; the two bytes
            // between stay zero.
            std::memcpy(&body[v + 10], t.dark, 4);
        }
        // The 0x1234 comes back as the record's timeStamp.
        crafted::Product product{kProduct, 0x1234, 0, devTypeOption, tag, version, body};
        return crafted::Build({{0x10400, 0, {product}}});
    }
};

} // namespace vora2_test
