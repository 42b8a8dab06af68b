// The unsharp mask of the shared 6000 x 4000 picture (colour, 8 and 16 bits) in bands of 64
// rows as the pipeline feeds it: a print at 600 dpi (unsharp mask alone) and film at 1200 dpi
// (pre-filter and unsharp mask), with one thread and with every core; beside ImageMagick's
// -unsharp and libvips' sharpen. And the sweep that chose the least part of a thread's share
// of a band: narrow and wide bands of one and four rows with each minimum, on every core.
#include <cstring>
#include <map>
#include <vector>

#include "framework/filters/unsharp/Ausm.h"
#include "framework/filters/unsharp/AusmJob.h"
#include "testsupport/BenchReport.h"

using namespace testsupport;

namespace {

constexpr char kProduct[17] = "QZ-71045K       ";

const std::vector<uint8_t>& ParamFile()
{
    static const std::vector<uint8_t> file = FileBytes(IPPDEF_FILE);
    return file;
}

// The whole image through the filter; false when a call fails.
bool Unsharp(const BenchImage& img, uint8_t film, uint32_t resolution, std::vector<uint8_t>& out,
             uint32_t band = 64)
{
    const uint32_t rb = uint32_t(img.rowBytes());
    std::vector<uint8_t> buffer(size_t(band) * rb);
    std::vector<uint8_t>& file = const_cast<std::vector<uint8_t>&>(ParamFile());
    ausm::tagAUSM_PARAM p{film, 0, 0, 0, 0x3000, 0, 1};
    ausm::tagAUSM_IMAGE_INFO info{img.width, rb, img.height, resolution, resolution,
                                  UInt8(img.channels), UInt8(img.bits)};
    if (ausm::AusmInit(file.data(), file.size(), const_cast<char*>(kProduct), &p, &info, &info))
        return false;
    uint32_t consumed = 0, written = 0;
    bool ok = true;
    while (ok && written < img.height) {
        const uint32_t h = std::min(band, img.height - consumed);
        std::memcpy(buffer.data(), img.row(consumed), size_t(h) * rb);
        ausm::tagAUSM_IMAGE_INFO b = info;
        b.height = h;
        ok = ausm::AusmExec(buffer.data(), buffer.size(), &b, out.data() + size_t(written) * rb,
                            size_t(band) * rb, &b) == 0;
        consumed += h;
        written += b.height;
    }
    ausm::AusmEnd();
    return ok;
}

void BM_Ausm(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    const bool film = state.range(2) != 0;
    std::vector<uint8_t> out(img.bytes.size());
    for (auto _ : state) {
        if (!Unsharp(img, film ? 1 : 0, film ? 1200 : 600, out)) {
            state.SkipWithError("the unsharp mask failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportMegapixels(state, img.megapixels());
}

// The top 256 rows of the shared 8-bit picture, its first `width` columns.
const BenchImage& Strip(uint32_t width)
{
    static std::map<uint32_t, BenchImage> strips;
    BenchImage& strip = strips[width];
    if (strip.bytes.empty()) {
        const BenchImage& img = SharedBenchImage(8);
        strip.width = width;
        strip.height = 256;
        strip.bytes.resize(strip.rowBytes() * strip.height);
        for (uint32_t y = 0; y < strip.height; ++y)
            std::memcpy(strip.row(y), img.row(y), strip.rowBytes());
    }
    return strip;
}

// A print's unsharp mask of a strip in bands of `rows` rows, every core, with the least part
// of the split set to `part` pixels.
void BM_AusmPartPixels(benchmark::State& state)
{
    const ThreadSetting threads(0);
    const BenchImage& img = Strip(uint32_t(state.range(0)));
    const uint32_t rows = uint32_t(state.range(1));
    std::vector<uint8_t> out(img.bytes.size());
    ausm::SetPartPixels(size_t(state.range(2)));
    for (auto _ : state) {
        if (!Unsharp(img, 0, 600, out, rows)) {
            state.SkipWithError("the unsharp mask failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    ausm::SetPartPixels(0);
    ReportMegapixels(state, img.megapixels());
}

// Radius 2 pixels, amount 1.5, no threshold.
void BM_ImageMagickUnsharp(benchmark::State& state)
{
    ImageMagickOn(state, {"-unsharp", "0x2+1.5+0"});
}

void BM_VipsSharpen(benchmark::State& state)
{
    VipsOn(state, "sharpen", {"--sigma", "2"});
}

} // namespace

BENCHMARK(BM_Ausm)
    ->ArgNames({"threads", "bits", "film"})
    ->ArgsProduct({{1, 0}, {8, 16}, {0, 1}})
    ->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickUnsharp)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsSharpen)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_AusmPartPixels)
    ->ArgNames({"width", "rows", "part"})
    ->ArgsProduct({{1500, 6000}, {1, 4}, {512, 1024, 2048, 4096, 8192, 16384}})
    ->Apply(MedianOfFive);
