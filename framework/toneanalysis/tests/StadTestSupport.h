// Parameter files and images for the tone analysis tests: a small in-memory "LVIPPDEF" builder,
// default 0x10500 and 0x10700 blocks, image records, and the wide table geometry of the table tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/StadTypes.h"

namespace stadtest {

using Bytes = std::vector<UInt8>;

inline void Put32(Bytes& b, size_t at, UInt32 v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + i] = UInt8(v >> (8 * i));
}

inline void Put16(Bytes& b, size_t at, UInt16 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = UInt8(v);
    b[at + 1] = UInt8(v >> 8);
}

inline const char* Product() { return "QZ-71045K       "; }

struct ProductBlock {
    std::string product = Product();
    UInt16 option = 0x1080;
    UInt16 variant = 0;
    UInt32 stamp = 0x20261216;
    Bytes body;
};

struct Module {
    UInt32 id = 0;
    UInt16 subId = 0;
    std::vector<ProductBlock> products;
};

// Header, directory, then each module block with its entries and product blocks.
inline Bytes BuildFile(const std::vector<Module>& modules)
{
    Bytes f(32 + 16 * modules.size(), 0);
    std::memcpy(f.data(), "LVIPPDEF", 8);
    Put32(f, 8, 0x00010000);
    Put32(f, 16, UInt32(modules.size()));
    for (size_t m = 0; m < modules.size(); ++m) {
        const Module& mod = modules[m];
        size_t start = f.size();
        size_t entries = start + 32;
        size_t data = entries + 32 * mod.products.size();
        Bytes block(data - start, 0);
        std::memcpy(block.data(), "IPPB    ", 8);
        Put32(block, 8, mod.id);
        Put32(block, 16, UInt32(mod.products.size()));
        for (size_t p = 0; p < mod.products.size(); ++p) {
            const ProductBlock& pb = mod.products[p];
            size_t e = 32 + 32 * p;
            std::string code = pb.product;
            code.resize(16, ' ');
            std::memcpy(block.data() + e, code.data(), 16);
            Put32(block, e + 16, pb.stamp);
            Put16(block, e + 20, pb.variant);
            Put16(block, e + 22, pb.option);
            Put32(block, e + 24, UInt32(pb.body.size()));
            Put32(block, e + 28, UInt32(block.size()));
            block.insert(block.end(), pb.body.begin(), pb.body.end());
        }
        Put32(block, 12, UInt32(block.size()));
        size_t dir = 32 + 16 * m;
        Put32(f, dir, mod.id);
        Put16(f, dir + 4, mod.subId);
        Put32(f, dir + 8, UInt32(block.size()));
        Put32(f, dir + 12, UInt32(start));
        f.insert(f.end(), block.begin(), block.end());
    }
    Put32(f, 12, UInt32(f.size()));
    return f;
}

inline void PutRatio(Bytes& b, size_t at, SInt32 num, SInt32 den)
{
    Put32(b, at, UInt32(num));
    Put32(b, at + 4, UInt32(den));
}

// A short-form 0x10500 block: clip 3.5 decades, thresholds PT 0.5, TA -0.6, PA -1.6, PO -1.2,
// PP -2.5, every second-base-gamma code 0x33, version-1.1 selectors.
inline Bytes ToneBlock(bool longForm = false)
{
    Bytes b(longForm ? 1024 : 768, 0);
    Put32(b, 0, 3);
    PutRatio(b, 8, 35, 10);
    PutRatio(b, 16, 5, 10);
    PutRatio(b, 24, -6, 10);
    PutRatio(b, 32, -16, 10);
    PutRatio(b, 40, -12, 10);
    PutRatio(b, 48, -25, 10);
    PutRatio(b, 56, 1, 2);
    PutRatio(b, 64, 1, 4);
    b[72] = b[73] = b[74] = b[75] = 0x33;
    b[140] = b[141] = b[142] = b[143] = 2;
    PutRatio(b, 144, 1, 3);
    if (longForm) {
        Put16(b, 688, 1);
        Put16(b, 690, 1);
        Put32(b, 704, 1000);
        Put32(b, 708, 3500);
        size_t s = 720;
        Put32(b, s, 50);
        Put32(b, s + 4, 9600);
        SInt32 t[5] = {500, -600, -1600, -1200, -2500};
        for (int i = 0; i < 5; ++i)
            Put32(b, s + 8 + 4 * i, UInt32(t[i]));
    }
    return b;
}

// A 0x10700 block: the given entries (letter, select, width, count, values offset) followed by
// their values; fill(i) gives value i of entry n.
struct GammaTable {
    char letter;
    UInt8 select;
    UInt32 width = 2;
    UInt32 count = 65536;
    UInt32 base = 0;    // value i is (base + i) truncated to the width
};

inline Bytes GammaBlock(const std::vector<GammaTable>& tables, UInt32 countField = 0xFFFFFFFF)
{
    Bytes b(16 + 16 * tables.size(), 0);
    Put32(b, 12, countField == 0xFFFFFFFF ? UInt32(tables.size()) : countField);
    for (size_t n = 0; n < tables.size(); ++n) {
        const GammaTable& t = tables[n];
        size_t e = 16 + 16 * n;
        b[e] = UInt8(t.letter);
        b[e + 1] = t.select;
        Put32(b, e + 4, t.width);
        Put32(b, e + 8, t.count);
        Put32(b, e + 12, UInt32(b.size()));
        size_t at = b.size();
        b.resize(at + size_t(t.width) * t.count);
        for (UInt32 i = 0; i < t.count; ++i) {
            UInt32 v = t.base + i;
            for (UInt32 k = 0; k < t.width; ++k)
                b[at + size_t(i) * t.width + k] = UInt8(v >> (8 * k));
        }
    }
    return b;
}

inline stad::tagSTAD_IMAGE_INFO ImageInfo(UInt32 width, UInt32 height, UInt16 colors = 1,
                                          UInt16 bits = 8)
{
    stad::tagSTAD_IMAGE_INFO info = {};
    info.DevTypeOption = 0x1080;
    info.Colors = colors;
    info.BitsPerSample = bits;
    info.ByteOrder = 1;
    info.ColorOrder = 1;
    info.Width = width;
    info.RowBytes = width * colors * bits / 8;
    info.Height = height;
    info.XResolution = 75;
    info.YResolution = 75;
    info.AreaWidth = width;
    info.AreaHeight = height;
    info.GammaInputBits = 16;
    info.GammaOutputBits = 16;
    return info;
}

// Three 16-bit tables of 65536 entries and cleared parameters for the table tests; the
// geometry and parameters come back, and the base curve pointers are cleared, at the end.
struct WideTableScope {
    WideTableScope()
        : size(stad::GenerateGammaUnitSize), range(stad::GenerateGammaUnitRange),
          count(stad::GenerateGammaTableSize), tables(stad::GenerateNumberOfGammaTable),
          params(stad::IPPforSTAD)
    {
        stad::GenerateGammaUnitSize = 2;
        stad::GenerateGammaUnitRange = 65535;
        stad::GenerateGammaTableSize = 65536;
        stad::GenerateNumberOfGammaTable = 3;
        stad::IPPforSTAD = {};
    }
    ~WideTableScope()
    {
        stad::GenerateGammaUnitSize = size;
        stad::GenerateGammaUnitRange = range;
        stad::GenerateGammaTableSize = count;
        stad::GenerateNumberOfGammaTable = tables;
        stad::IPPforSTAD = params;
        stad::pBaseGammaR = stad::pBaseGammaG = stad::pBaseGammaB = nullptr;
    }
    WideTableScope(const WideTableScope&) = delete;
    WideTableScope& operator=(const WideTableScope&) = delete;

    UInt32 size, range, count, tables;
    stad::tagSTAD_PARAMS params;
};

} // namespace stadtest
