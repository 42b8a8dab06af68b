/*
 * Builds parameter containers and pictures in memory, so that tests can run the restoration
 * without files. A RecordSpec is encoded into 208 little-endian bytes, and BuildContainer places
 * up to twelve such records behind the header, directory, module and product entries that the
 * library searches. The resulting bytes go to the analysis together with an Image, whose
 * description and pixels are kept in step by its constructor. The offsets are written out by hand
 * and must agree with the library's reader. The step flags are the one state shared between tests,
 * and AllStepsOn sets them back.
 */
#pragma once
// Parameter containers made in memory for the restoration tests, and small image helpers.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libs/restoration/Tamrel.h"

namespace derodtest {

inline constexpr char kProduct[] = "QZ-71045K       ";

// The default denominator of 1 makes an unset fraction read as 0 instead of failing as a zero
// denominator.
struct Fraction {
    uint16_t num = 0;
    uint16_t den = 1;
};
struct SignedFraction {
    int16_t num = 0;
    int16_t den = 1;
};

// One 208-byte parameter record, field by field (8-bit scale).
struct RecordSpec {
    // Stored as given and not computed, so a test can write a length that differs from the real
    // 208 bytes.
    uint32_t length = 208;
    uint16_t film = 0, textLike = 0;
    uint32_t negative = 0, level = 0;
    Fraction marginX{5, 100}, marginY{5, 100};
    // dwNeutralU, dwNeutralV, dwMinorHueDiv, dwBlendRate, dwExpRate, dwMeanRate,
    // dwNeutralLow, dwNeutralHigh
    uint16_t tone[8] = {12, 12, 10, 5, 10, 20, 10, 60};
    uint16_t toneSmooth = 1;
    // These decode to 1.0, 0.5 and 3.0.
    Fraction blendGain{1, 1}, suppressGain{1, 2}, meanGain{3, 1};
    // black level, rate, cum rate, dev R, dev B, white level, rate, cum rate, dev R, dev B
    uint16_t blackWhite[10] = {40, 2, 1, 24, 24, 220, 2, 1, 24, 24};
    SignedFraction tintA{0, 1}, tintB{0, 1};
    // upper, lower, per channel, target R, G, B, offset
    uint16_t contrast[7] = {235, 20, 0, 118, 118, 118, 0};
    uint16_t levelUpper = 255, levelLower = 0;
    Fraction spareRate1{0, 1}, spareRate2{0, 1};
    uint16_t spare1 = 0, spare2 = 0, highShadowMode = 1;
    Fraction highRate[3] = {{1, 5}, {1, 5}, {1, 5}};
    Fraction shadowRate[3] = {{1, 5}, {1, 5}, {1, 5}};
    int32_t outHigh[3] = {252, 252, 252};
    int32_t outLow[3] = {3, 3, 3};
    Fraction shine[3] = {{6, 5}, {6, 5}, {6, 5}};
};

// Writes the low byte first on any host and drops bits above 16. The buffer is not grown, so it
// must already hold at + 2 bytes.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // 0x10900 is stored as the bytes 00 09 01 00.
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

inline std::vector<uint8_t> EncodeRecord(const RecordSpec& s)
{
    // Starting from zeros gives the gaps between fields, such as bytes 24 to 31 and 178 to 191, a
    // fixed value.
    std::vector<uint8_t> r(208, 0);
    auto frac = [&](size_t at, Fraction f) {
        Put16(r, at, f.num);
        Put16(r, at + 2, f.den);
    };
    auto sfrac = [&](size_t at, SignedFraction f) {
        // The cast keeps the two's complement bits, so -3 is stored as 0xFFFD and reads back as
        // -3.
        Put16(r, at, uint16_t(f.num));
        Put16(r, at + 2, uint16_t(f.den));
    };
    Put32(r, 0, s.length);
    Put16(r, 4, s.film);
    Put16(r, 6, s.textLike);
    Put32(r, 8, s.negative);
    Put32(r, 12, s.level);
    frac(16, s.marginX);
    frac(20, s.marginY);
    for (int i = 0; i < 8; ++i)
        Put16(r, 32 + 2 * i, s.tone[i]);
    Put16(r, 48, s.toneSmooth);
    frac(50, s.blendGain);
    frac(54, s.suppressGain);
    frac(58, s.meanGain);
    for (int i = 0; i < 10; ++i)
        Put16(r, 64 + 2 * i, s.blackWhite[i]);
    sfrac(84, s.tintA);
    sfrac(88, s.tintB);
    for (int i = 0; i < 7; ++i)
        Put16(r, 96 + 2 * i, s.contrast[i]);
    Put16(r, 112, s.levelUpper);
    Put16(r, 114, s.levelLower);
    frac(116, s.spareRate1);
    frac(120, s.spareRate2);
    Put16(r, 124, s.spare1);
    Put16(r, 126, s.spare2);
    Put16(r, 128, s.highShadowMode);
    // Each group is stored whole, 4 bytes per channel: high rates at 130, shadow rates at 142,
    // high outputs at 154 and low outputs at 166. The 32-bit outputs are therefore not 4-byte
    // aligned.
    for (int c = 0; c < 3; ++c) {
        frac(130 + 4 * c, s.highRate[c]);
        frac(142 + 4 * c, s.shadowRate[c]);
        Put32(r, 154 + 4 * c, uint32_t(s.outHigh[c]));
        Put32(r, 166 + 4 * c, uint32_t(s.outLow[c]));
        frac(192 + 4 * c, s.shine[c]);
    }
    return r;
}

// Where the parts of a container built by BuildContainer lie.
inline constexpr size_t kDirectoryEntry = 32;
inline constexpr size_t kModule = 48;
inline constexpr size_t kProductEntry = kModule + 32;
// The sub-block starts at 48 + 64 = 112 and its first record at 128.
inline constexpr size_t kSubBlock = kModule + 64;
inline constexpr size_t kSubBlockSize = 16 + 12 * 208;
inline constexpr size_t kRecords = kSubBlock + 16;

// A container with one module 0x10900, one product and up to twelve records (the rest
// are left zero, so they count for nothing).
inline std::vector<uint8_t> BuildContainer(const std::vector<RecordSpec>& records,
                                           const char* product = kProduct)
{
    // The 64 bytes are the module header and one product entry of 32 bytes each. With the
    // sub-block of 2512 the module takes 2576 bytes and the container 2624.
    const size_t moduleSize = 64 + kSubBlockSize;
    std::vector<uint8_t> b(kModule + moduleSize, 0);
    std::memcpy(b.data(), "LVIPPDEF", 8);
    Put32(b, 8, 0x10000);
    Put32(b, 12, uint32_t(b.size()));
    Put32(b, 16, 1);
    Put32(b, kDirectoryEntry, 0x10900);
    Put32(b, kDirectoryEntry + 8, uint32_t(moduleSize));
    // This offset counts from the start of the container, unlike the one in the product entry.
    Put32(b, kDirectoryEntry + 12, uint32_t(kModule));
    std::memcpy(&b[kModule], "IPPB    ", 8);
    Put32(b, kModule + 8, 0x10900);
    Put32(b, kModule + 12, uint32_t(moduleSize));
    Put32(b, kModule + 16, 1);
    // Exactly 16 bytes are copied, so a shorter key must be padded with spaces.
    std::memcpy(&b[kProductEntry], product, 16);
    Put32(b, kProductEntry + 24, uint32_t(kSubBlockSize));
    // Counted from the start of the module: 48 + 64 gives kSubBlock.
    Put32(b, kProductEntry + 28, 64);
    Put32(b, kSubBlock, uint32_t(kSubBlockSize));
    Put32(b, kSubBlock + 4, 0x40000);
    // Records after the twelfth are dropped silently. Record 2 lands at 128 + 2 * 208 = 544.
    for (size_t i = 0; i < records.size() && i < 12; ++i) {
        const std::vector<uint8_t> r = EncodeRecord(records[i]);
        std::memcpy(&b[kRecords + i * 208], r.data(), 208);
    }
    return b;
}

// A record with every step neutral apart from what a test sets.
inline RecordSpec Keyed(uint16_t film, uint16_t textLike, uint32_t negative, uint32_t level)
{
    // Only the values that tell records apart are set here; the others keep the RecordSpec
    // defaults.
    RecordSpec s;
    s.film = film;
    s.textLike = textLike;
    s.negative = negative;
    s.level = level;
    return s;
}

// An RGB image buffer with its description.
struct Image {
    tagDEROD_IMAGE_INFO info{};
    std::vector<uint8_t> bytes;

    // Padding lengthens each row without adding pixels: width 5 at 8 bits with padding 2 gives 17
    // bytes per row. The image starts out black.
    Image(uint32_t width, uint32_t height, uint8_t bits, uint32_t padding = 0)
    {
        info.dwWidth = width;
        info.dwHeight = height;
        info.dwRowBytes = width * 3 * (bits / 8) + padding;
        info.dwOffset = 0;
        info.bColors = 3;
        info.bBits = bits;
        bytes.assign(size_t(info.dwRowBytes) * height, 0);
    }
    // Coordinates are not checked and must lie inside the image. Values are cut to the sample
    // width, so 256 becomes 0 at 8 bits.
    void Set(uint32_t x, uint32_t y, uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t v[3] = {r, g, b};
        uint8_t* p = &bytes[size_t(y) * info.dwRowBytes + size_t(x) * 3 * (info.bBits / 8)];
        for (int c = 0; c < 3; ++c) {
            if (info.bBits == 8) {
                p[c] = uint8_t(v[c]);
            } else {
                const uint16_t s = uint16_t(v[c]);
                // Samples stay in host order, as the library expects, and memcpy allows for rows
                // that odd padding leaves unaligned.
                std::memcpy(p + 2 * c, &s, 2);
            }
        }
    }
    void Get(uint32_t x, uint32_t y, uint32_t v[3]) const
    {
        const uint8_t* p =
            &bytes[size_t(y) * info.dwRowBytes + size_t(x) * 3 * (info.bBits / 8)];
        for (int c = 0; c < 3; ++c) {
            if (info.bBits == 8) {
                v[c] = p[c];
            } else {
                uint16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                v[c] = s;
            }
        }
    }
    void Fill(uint32_t r, uint32_t g, uint32_t b)
    {
        // Goes through Set, so the padding bytes keep their content and a test can still check
        // them.
        for (uint32_t y = 0; y < info.dwHeight; ++y)
            for (uint32_t x = 0; x < info.dwWidth; ++x)
                Set(x, y, r, g, b);
    }
};

inline tagDEROD_LINE_INFO LineOf(uint32_t pixels, uint8_t bits)
{
    // The byte count covers the pixels alone, without row padding: 100 pixels at 16 bits make 600.
    return tagDEROD_LINE_INFO{pixels, pixels * 3 * (bits / 8u), 3, bits};
}

// Every step on: the library's flags are process-wide, so tests that change them restore them.
inline void AllStepsOn()
{
    // DERODConfig replaces all six flags together, so the earlier setting does not matter.
    const int32_t on[6] = {1, 1, 1, 1, 1, 1};
    DERODConfig(on);
}

} // namespace derodtest
