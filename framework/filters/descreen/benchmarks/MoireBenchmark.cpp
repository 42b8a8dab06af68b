// Descreening of the shared 6000 x 4000 picture (colour, 8 and 16 bits, 800 dpi) in bands of
// 64 rows, unreduced and reduced 2 x 2, with one thread and with every core; beside
// ImageMagick's and libvips' Gaussian blur (a weighted mean over a small neighbourhood) and
// their halving resize (a weighted mean with a reduction).
#include <vector>

#include "framework/filters/descreen/Moire.h"
#include "testsupport/BenchReport.h"

using namespace testsupport;

namespace {

// The blanks pad the code to the sixteen characters of a product code; without them the call is
// refused.
constexpr char kProduct[] = "QZ-71045K       ";
constexpr UInt32 kBand = 64;

// Runs the whole picture as one job, appending each band's finished rows to out. Returns false at
// the first band that fails.
bool Descreen(const BenchImage& img, UInt16 reduce, std::vector<UInt8>& out)
{
    const UInt32 rowBytes = UInt32(img.rowBytes());
    size_t written = 0;
    for (UInt32 row = 0; row < img.height; row += kBand) {
        // The last band takes the remainder: 4000 rows make 62 bands of 64 and one of 32.
        const UInt32 lines = std::min(kBand, img.height - row);
        moire::tagMOIRE_IMAGE_INFO src{img.channels, img.bits, img.width, rowBytes, lines,
                                       800, 800, 1};
        moire::tagMOIRE_IMAGE_INFO dst = src;
        if (moire::MoireCalcDestImage(&dst, &src, reduce, reduce) == 0)
            return false;
        // A later band can finish more rows than its own height suggests, because rows held back
        // earlier are completed with it; the 20 extra rows leave space for them.
        const size_t room = size_t(dst.rowBytes) * (dst.height + 20);
        if (out.size() < written + room)
            out.resize(written + room);
        if (moire::MoireExecute(&dst, out.data() + written, &src, img.row(row), reduce, reduce,
                                row == 0, row + lines == img.height, kProduct) != 0)
            return false;
        // MoireExecute has by now set dst.height to the rows it really wrote, which can differ
        // from the size computed above.
        written += size_t(dst.rowBytes) * dst.height;
    }
    return true;
}

void BM_Moire(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    const UInt16 reduce = UInt16(state.range(2));
    // Sized for the unreduced picture plus slack, so that growing the buffer stays out of the
    // timing as far as possible.
    std::vector<UInt8> out(img.bytes.size() + 64 * img.rowBytes());
    for (auto _ : state) {
        if (!Descreen(img, reduce, out)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("descreening failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_ImageMagickGaussianBlur(benchmark::State& state)
{
    // Radius 0 lets ImageMagick choose the radius from the sigma of 1.5.
    ImageMagickOn(state, {"-gaussian-blur", "0x1.5"});
}

void BM_ImageMagickHalve(benchmark::State& state)
{
    ImageMagickOn(state, {"-filter", "Triangle", "-resize", "50%"});
}

void BM_VipsGaussBlur(benchmark::State& state)
{
    VipsOn(state, "gaussblur", {"1.5"});
}

void BM_VipsHalve(benchmark::State& state)
{
    VipsOn(state, "resize", {"0.5", "--kernel", "linear"});
}

} // namespace

// Eight runs: two thread settings, two sample depths and two reductions.
BENCHMARK(BM_Moire)
    ->ArgNames({"threads", "bits", "reduce"})
    ->ArgsProduct({{1, 0}, {8, 16}, {1, 2}})
    ->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickGaussianBlur)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_ImageMagickHalve)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsGaussBlur)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsHalve)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
