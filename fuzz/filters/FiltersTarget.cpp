// The framework's image filters on arbitrary bands: the unsharp mask, descreening, grain
// reduction and dust and scratch reduction, tuned by the installed parameter file, each fed
// an image of the input's geometry, format, resolution and pixels in bands of the input's
// heights, as the final-image pipeline feeds them. Buffers are exactly what each interface
// says the caller holds, so a read or write past them is caught.
//
// Input: filter, width, height, format (channels, bits, row padding), resolution, level,
// source and document, reductions, band heights (four), then the pixels (repeated to fill).
#include "framework/filters/descreen/Moire.h"
#include "framework/filters/dustscratch/Vora2.h"
#include "framework/filters/grain/VuvuR.h"
#include "framework/filters/unsharp/Ausm.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/ParameterFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

char kProduct[] = "QZ-71045K       ";
// The index is a byte modulo 16, so the table must keep 16 entries; the last one hands the filters
// a resolution of zero.
const UInt32 kResolutions[] = {50, 75, 100, 150, 200, 300, 400, 600, 800, 1200, 1600, 2400, 3200, 4800, 6400, 0};

struct Job {
    UInt32 width, height, channels, bits, rowBytes, resolution;
    UInt16 level, documentType;
    UInt8 film, negative;
    UInt16 reduceX, reduceY;
    UInt32 bands[4];
    std::vector<UInt8> pixels;

    // done must not exceed height, or the unsigned difference wraps. From the fourth call on the
    // last height repeats: with height 10 and bands 4, 0, 3, 2 the calls get 4, 0, 3, 2 and 1
    // rows.
    UInt32 Band(size_t i, UInt32 done) const { return std::min(bands[std::min<size_t>(i, 3)], height - done); }
    UInt8* Row(UInt32 y) { return pixels.data() + size_t(y) * rowBytes; }
};

void Unsharp(Job& j)
{
    std::vector<UInt8>& file = fuzz::InstalledParameterFile();
    ausm::tagAUSM_PARAM p{j.film, UInt8(j.level % 3), j.negative, 0, j.documentType, UInt16(j.level & 1), 1};
    ausm::tagAUSM_IMAGE_INFO src{j.width, j.rowBytes, j.height, j.resolution, j.resolution, UInt8(j.channels), UInt8(j.bits)};
    ausm::tagAUSM_IMAGE_INFO dst = src;
    if (ausm::AusmInit(file.data(), file.size(), kProduct, &p, &src, &dst) != 0)
        return;
    UInt32 consumed = 0, written = 0;
    // The filter may hand rows back later than it takes them, so the loop counts both. Once all
    // rows are in, Band gives 0 and the calls only fetch what is left; the call limit ends the
    // loop if nothing more comes out.
    for (size_t call = 0; written < j.height && call < 4 * j.height + 8; ++call) {
        const UInt32 h = j.Band(call, consumed);
        // An empty band still gets one row, so that data() points to real memory.
        std::vector<UInt8> band(size_t(std::max<UInt32>(h, 1)) * j.rowBytes, 0);
        if (h)
            std::memcpy(band.data(), j.Row(consumed), size_t(h) * j.rowBytes);
        std::vector<UInt8> out(size_t(std::max<UInt32>(h, 1)) * j.rowBytes);
        ausm::tagAUSM_IMAGE_INFO b = src;
        b.height = h;
        if (ausm::AusmExec(band.data(), band.size(), &b, out.data(), out.size(), &b) != 0)
            break;
        consumed += h;
        // b went in as both descriptions; its height is now read as the number of rows written.
        written += b.height;
    }
    ausm::AusmEnd();
}

void Descreen(Job& j)
{
    UInt32 row = 0;
    // An empty band leaves row where it is, so the number of calls is bounded as well.
    for (size_t i = 0; row < j.height && i < j.height; ++i) {
        const UInt32 rows = j.Band(i, row);
        moire::tagMOIRE_IMAGE_INFO src{UInt16(j.channels), UInt16(j.bits), j.width, j.rowBytes, rows,
                                       j.resolution, j.resolution, 1};
        moire::tagMOIRE_IMAGE_INFO dst = src;
        dst.rowAlign = UInt16(1u << (j.level % 4));
        const UInt32 size = moire::MoireCalcDestImage(&dst, &src, j.reduceX, j.reduceY);
        if (size == 0)
            break;
        std::vector<UInt8> out(size + 20 * size_t(dst.rowBytes));
        const bool last = row + rows == j.height;
        if (moire::MoireExecute(&dst, out.data(), &src, j.Row(row), j.reduceX, j.reduceY, i == 0, last, kProduct) != 0)
            break;
        row += rows;
    }
    // Reached from each break too, since the next input runs in the same process.
    moire::MoireCancel();
}

void Grain(Job& j)
{
    std::vector<UInt8>& file = fuzz::InstalledParameterFile();
    vuvur::tagVUVUR_DOCUMENT_INFO doc{j.film, j.negative, j.documentType};
    vuvur::tagVUVUR_IMAGE_INFO info{j.width, j.height, j.resolution, j.resolution, UInt16(j.channels), UInt16(j.bits)};
    vuvur::tagVUVUR_LINE_INFO line{};
    if (vuvur::VuvuRInit(file.data(), UInt32(file.size()), kProduct, &doc, &info, j.level, &line) != 0)
        return;
    // Rows go in packed, width x pixel bytes each.
    const size_t rb = size_t(j.width) * j.channels * (j.bits / 8);
    std::vector<UInt8> output(rb);
    UInt32 in = 0;
    // line.input is set by the filter, and a null one takes no row in this turn. The loop runs on
    // after the last row went in, so that rows held back can come out; the limit is 112 calls for
    // 48 rows.
    for (UInt32 call = 0; call < 2 * j.height + 16; ++call) {
        if (line.input && in < j.height)
            std::memcpy(line.input, j.Row(in++), rb);
        line.output = output.data();
        if (vuvur::VuvuRLine(&line) != 0)
            break;
    }
    vuvur::VuvuREnd();
}

void DustScratch(Job& j)
{
    std::vector<UInt8>& file = fuzz::InstalledParameterFile();
    UInt32 extra = 0;
    if (vora2::Vora2BandHeight(&extra, j.resolution, j.resolution, j.level, j.documentType, kProduct, file.data(),
                               UInt32(file.size())) != 0)
        return;
    UInt32 done = 0;
    for (size_t b = 0; done < j.height && b < j.height; ++b) {
        const UInt32 lines = j.Band(b, done);
        vora2::tagVORA2_IMAGE_INFO src{j.width, j.rowBytes, lines, 0, vora2::kTopFromLibrary, j.resolution, j.resolution,
                                      UInt16(j.channels * j.bits), 0};
        // An image in one band carries both flags. After an empty first band done is still 0, so
        // the next band is marked first as well.
        src.bandFlags = UInt16((done == 0 ? vora2::kFirstBand : 0) | (done + lines == j.height ? vora2::kLastBand : 0));
        vora2::tagVORA2_IMAGE_INFO dst{};
        // extra is the number of rows the output must hold beyond the band's own; it is asked for
        // once, before the first band, and added to each.
        std::vector<UInt8> out(size_t(lines + extra) * j.rowBytes);
        if (vora2::Vora2Execute(&dst, out.data(), &src, j.Row(done), j.level, SInt16(j.documentType), kProduct,
                                file.data(), UInt32(file.size())) != 0)
            break;
        done += lines;
    }
    vora2::Vora2Cancel();
}

} // namespace

// The order of the reads is the input format. MakeSeeds.cpp in this folder writes its 16 leading
// bytes in the same order, so a change here needs the same change there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const UInt8 filter = in.U8() % 4;
    Job j;
    // A byte of 63 gives width 64, and 64 gives 1 again; the seeds therefore store width - 1.
    j.width = 1 + in.U8() % 64;
    j.height = 1 + in.U8() % 48;
    const UInt8 format = in.U8();
    j.channels = format & 1 ? 3 : 1;
    j.bits = format & 2 ? 16 : 8;
    // Padding is 0 to 3 samples: a 16-bit grey row of 50 pixels with format 6 takes 100 + 2 = 102
    // bytes.
    j.rowBytes = j.width * j.channels * (j.bits / 8) + ((format >> 2) & 3) * (j.bits / 8);
    j.resolution = kResolutions[in.U8() % 16];
    j.level = in.U8() % 5;
    j.film = in.U8() & 1;
    j.negative = in.U8() & 1;
    j.documentType = in.U16();
    j.reduceX = 1 + in.U8() % 4;
    j.reduceY = 1 + in.U8() % 4;
    for (UInt32& band : j.bands)
        band = in.U8() % (j.height + 1);
    j.bands[3] = std::max<UInt32>(j.bands[3], 1);  // the last height repeats: never zero
    const std::vector<UInt8> pattern = in.Rest();
    j.pixels.resize(size_t(j.rowBytes) * j.height);
    // Without pixels in the input a computed pattern fills the image, which also avoids a modulo
    // by zero.
    for (size_t i = 0; i < j.pixels.size(); ++i)
        j.pixels[i] = pattern.empty() ? UInt8(i * 37) : pattern[i % pattern.size()];
    switch (filter) {
    case 0: Unsharp(j); break;
    case 1: Descreen(j); break;
    case 2: Grain(j); break;
    default: DustScratch(j); break;
    }
    return 0;
}
