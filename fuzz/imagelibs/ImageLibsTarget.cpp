// The image analyses on arbitrary images: the framework's tone analysis (document type and
// tone tables), and the three libraries: faded-colour restoration (Tamrel: analysis, then the
// apply phase line by line), automatic gradation (Wexlow) and infrared dust removal (Quenby,
// on a visible and an infrared file). Each gets the input's geometry, format, film and level
// and its pixels, with buffers exactly as large as its interface says the caller holds, and
// the installed parameter file.
//
// Input: the analysis, width, height, format, resolution, flags, level, document, area and
// offsets, then the pixels (repeated to fill).
#include "framework/toneanalysis/AdaptiveGamma.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/Files.h"
#include "fuzz/support/ParameterFile.h"
#include "libs/dustremoval/Quenby.h"
#include "libs/gradation/Wexlow.h"
#include "libs/restoration/Tamrel.h"
#include "platform/files/PosixBridge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

char kProduct[] = "QZ-71045K       ";
const UInt32 kResolutions[] = {50, 100, 150, 200, 300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000, 4800, 9600, 0};

struct Picture {
    UInt32 width, height, channels, bits, resolution, level;
    UInt8 flags;  // 1 film, 2 negative, 4 the second byte order, 8 a reduced request
    UInt16 documentType;
    UInt32 areaLeft, areaTop, areaWidth, areaHeight, offset;
    std::vector<UInt8> pattern;

    std::vector<UInt8> Pixels(size_t size) const
    {
        std::vector<UInt8> p(size);
        for (size_t i = 0; i < size; ++i)
            p[i] = pattern.empty() ? UInt8(i * 29) : pattern[i % pattern.size()];
        return p;
    }
};

void ToneAnalysis(const Picture& p)
{
    const UInt16 bits = UInt16(p.bits);
    const UInt32 rowBytes = p.width * p.channels * (bits / 8) + p.offset % 8;
    const UInt16 kGammaBits[] = {8, 12, 14, 16};
    stad::tagSTAD_IMAGE_INFO info{UInt16(p.flags & 1 ? (p.flags & 2 ? 0x3200 : 0x3100) : 0x1080),
                                  UInt16(p.channels), bits, UInt16(p.flags & 4 ? 2 : 1),
                                  UInt16(1 + p.level % 6), p.width, rowBytes, p.height,
                                  p.resolution, p.resolution, p.areaLeft, p.areaTop, p.areaWidth, p.areaHeight,
                                  kGammaBits[p.level % 4], kGammaBits[(p.level >> 2) % 4]};
    const std::vector<UInt8> image = p.Pixels(size_t(rowBytes) * p.height);
    // Three tables of the output's geometry, the most the analysis writes.
    const size_t entries = size_t(1) << info.GammaInputBits, unit = info.GammaOutputBits > 8 ? 2 : 1;
    std::vector<UInt8> tables(3 * entries * unit);
    const UInt8 request = (p.flags & 8) ? UInt8(p.documentType >> 12) : 0;
    stad::tagSTAD_GAMMA_INFO gammaInfo{};
    std::vector<UInt8>& file = fuzz::InstalledParameterFile();
    stad::AdaptiveGammaGenerate(&request, kProduct, &info, image.data(), &gammaInfo, tables.data(),
                                UInt32(file.size()), file.data());
}

void Restoration(const Picture& p)
{
    const UInt32 rowBytes = p.width * 3 * (p.bits / 8) + p.offset % 8;
    const UInt32 offset = p.offset % 16;
    tagDEROD_IMAGE_INFO info{p.width, p.height, rowBytes, offset, UInt8(p.channels), UInt8(p.bits)};
    std::vector<UInt8> pixels = p.Pixels(offset + size_t(rowBytes) * p.height);
    tagDEROD_DOC_INFO doc{UInt16(p.flags & 1), UInt16((p.flags >> 1) & 1), p.documentType};
    tagDEROD_RC_BIT_INFO_DAT records[2]{};
    std::vector<UInt8>& file = fuzz::InstalledParameterFile();
    if (DERODInciry(file.data(), UInt32(file.size()), kProduct, &doc, records, UInt16(p.level), &info,
                    pixels.data()) != 0)
        return;
    // The final scan's lines of either depth; the pair gives each the record of its depth.
    for (UInt32 bits : {8u, 16u}) {
        tagDEROD_LINE_INFO line{p.width, p.width * 3 * (bits / 8), 3, UInt8(bits)};
        std::vector<UInt8> in = p.Pixels(line.dwBytes), out(line.dwBytes);
        DERODExecute(records, &line, in.data(), out.data());
    }
}

void Gradation(const Picture& p)
{
    // A 16-bit RGB preview holding the analysis area.
    IMAGE_INFO info{};
    info.dwLeft = p.areaLeft % 64;
    info.dwTop = p.areaTop % 64;
    info.dwWidth = p.areaWidth;
    info.dwHeight = p.areaHeight;
    info.sNegative = (p.flags & 2) ? 1 : 0;
    const UInt32 columns = std::max(info.dwLeft + info.dwWidth, 1u), rows = std::max(info.dwTop + info.dwHeight, 1u);
    info.dwBytesPerLine = columns * 6 + (p.offset % 4) * 2;
    std::vector<UInt8> bytes = p.Pixels(size_t(info.dwBytesPerLine) * rows);
    std::vector<uint16_t> image(bytes.size() / 2);
    std::memcpy(image.data(), bytes.data(), image.size() * 2);
    tagsAgData ag{};
    for (int i = 0; i < 22; ++i)
        ag.words[i] = uint16_t(p.pattern.size() > size_t(2 * i + 1) ? p.pattern[2 * i] << 8 | p.pattern[2 * i + 1] : 4096);
    std::vector<RGBSET> scan(kAgTableEntries), preview(kAgTableEntries);
    const uint8_t mode = p.flags & 4 ? 1 : 0;
    DoAgFunc(image.data(), &info, &ag, scan.data(), preview.data(), nullptr, 0, &mode, UInt8(p.level * 40),
             uint16_t(p.documentType), uint16_t(p.documentType * 3), uint16_t(p.documentType * 7));
}

void DustRemoval(const Picture& p)
{
    // The visible image and the 8-bit infrared image of the same area, in files.
    const std::string folder = fuzz::ScratchFolder();
    const UInt32 pixelBytes = p.channels * (p.bits / 8);
    tagVORA1_IMAGE_INFO vis{p.width, p.height, p.resolution, p.resolution, p.width * pixelBytes + p.offset % 4 * 2,
                            p.areaLeft, p.offset % 64, UInt8(p.channels), UInt8(p.bits), 1, UInt8((p.flags >> 1) & 1)};
    tagVORA1_IMAGE_INFO ir = vis;
    ir.bColors = 1;
    ir.bBits = 8;
    ir.dwRowBytes = p.width + p.offset % 3;
    ir.dwDataOffset = p.offset % 32;
    fuzz::WriteSeed(folder, "visible", p.Pixels(vis.dwDataOffset + size_t(vis.dwRowBytes) * vis.dwHeight));
    fuzz::WriteSeed(folder, "infrared", p.Pixels(ir.dwDataOffset + size_t(ir.dwRowBytes) * ir.dwHeight));
    FSSpec visSpec{}, irSpec{};
    platform::files::SpecFromPath(folder + "/visible", visSpec);
    platform::files::SpecFromPath(folder + "/infrared", irSpec);
    std::vector<UInt8>& file = fuzz::InstalledParameterFile();
    // A budget that makes some runs go in bands.
    const UInt32 budget = (p.flags & 8) ? 64 * 1024 : 16 << 20;
    Vora1Execute(&visSpec, &vis, &irSpec, &ir, budget, file.data(), UInt32(file.size()), kProduct, UInt16(p.level),
                 10, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const UInt8 which = in.U8() % 4;
    Picture p;
    p.width = 1 + in.U8() % 96;
    p.height = 1 + in.U8() % 80;
    const UInt8 format = in.U8();
    p.channels = format & 1 ? 3 : 1;
    p.bits = format & 2 ? 16 : 8;
    p.resolution = kResolutions[in.U8() % 16];
    p.flags = in.U8();
    p.level = in.U8() % 8;
    p.documentType = in.U16();
    p.areaLeft = in.U8();
    p.areaTop = in.U8();
    p.areaWidth = in.U8();
    p.areaHeight = in.U8();
    p.offset = in.U8();
    p.pattern = in.Rest();
    switch (which) {
    case 0: ToneAnalysis(p); break;
    case 1: Restoration(p); break;
    case 2: Gradation(p); break;
    default: DustRemoval(p); break;
    }
    return 0;
}
