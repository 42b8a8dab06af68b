// The restoration of the shared 6000 x 4000 picture (8 and 16 bits) with the installed
// parameters for a print photo at level 1: the analysis (which also corrects the image in
// place) and the apply phase, line by line as the pipeline calls it, with one thread and with
// every core. Beside ImageMagick's -auto-level (an analysis and a stretch) and -color-matrix,
// and libvips' stats and recomb.
#include <cstring>
#include <fstream>
#include <vector>

#include "libs/restoration/Tamrel.h"
#include "testsupport/BenchReport.h"

using namespace testsupport;

namespace {

// Padded with spaces to 16 characters, the width of a product key in the container.
constexpr char kProduct[] = "QZ-71045K       ";

const std::vector<uint8_t>& Container()
{
    // The file is read on the first call and stays loaded, so the pointers handed to the library
    // remain valid for the whole run.
    static const std::vector<uint8_t> file = FileBytes(IPPDEF_FILE);
    return file;
}

tagDEROD_IMAGE_INFO InfoOf(const BenchImage& img)
{
    return {img.width, img.height, uint32_t(img.rowBytes()), 0, 3, uint8_t(img.bits)};
}

// Overwrites pixels with the corrected image, so callers pass a copy and never the shared picture.
// The array must hold both records, whichever depth is measured.
uint32_t Analyse(uint8_t* pixels, const BenchImage& img, tagDEROD_RC_BIT_INFO_DAT records[2])
{
    const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
    const tagDEROD_IMAGE_INFO info = InfoOf(img);
    return DERODInciry(Container().data(), uint32_t(Container().size()), kProduct, &doc, records,
                       1, &info, pixels);
}

void BM_Analysis(benchmark::State& state)
{
    // Argument 0 is the thread setting, where 1 means one thread and 0 every core; argument 1 is
    // the bit depth.
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    std::vector<uint8_t> work(img.bytes.size());
    tagDEROD_RC_BIT_INFO_DAT records[2];
    for (auto _ : state) {
        // Each pass needs the faded picture again, since the previous one corrected the buffer in
        // place. The clock stops so that the copy is not counted.
        state.PauseTiming();
        std::memcpy(work.data(), img.bytes.data(), work.size());
        state.ResumeTiming();
        if (Analyse(work.data(), img, records) != 0) {
            state.SkipWithError("the analysis failed");
            break;
        }
        benchmark::DoNotOptimize(work.data());
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_Apply(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const BenchImage& img = SharedBenchImage(uint16_t(state.range(1)));
    tagDEROD_RC_BIT_INFO_DAT records[2];
    {
        // Only the records are wanted from this analysis, so the corrected copy is released at the
        // end of the block, before the timed loop starts.
        std::vector<uint8_t> work = img.bytes;
        if (Analyse(work.data(), img, records) != 0) {
            state.SkipWithError("the analysis failed");
            return;
        }
    }
    const tagDEROD_LINE_INFO line{img.width, uint32_t(img.rowBytes()), 3, uint8_t(img.bits)};
    std::vector<uint8_t> out(img.bytes.size());
    for (auto _ : state) {
        // One iteration covers the whole picture, which makes the megapixel figure comparable with
        // the analysis. Lines are read from the unchanged picture and written to a separate
        // buffer, because source and destination must not overlap.
        for (uint32_t y = 0; y < img.height; ++y)
            if (DERODExecute(records, &line, img.row(y), out.data() + y * img.rowBytes()) != 0) {
                state.SkipWithError("the apply failed");
                return;
            }
        benchmark::DoNotOptimize(out.data());
    }
    ReportMegapixels(state, img.megapixels());
}

void BM_ImageMagickAutoLevel(benchmark::State& state)
{
    ImageMagickOn(state, {"-auto-level"});
}

void BM_ImageMagickColorMatrix(benchmark::State& state)
{
    // The same nine coefficients, row by row, as in BM_VipsRecomb, so both tools do the same
    // colour arithmetic.
    ImageMagickOn(state, {"-color-matrix", "1.1 -0.05 0 0.02 1 0 0 -0.04 0.95"});
}

void BM_VipsStats(benchmark::State& state)
{
    VipsOn(state, "stats", {});
}

void BM_VipsRecomb(benchmark::State& state)
{
    const std::string matrix = SharedOutsideImages().folder.file("matrix.mat");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before vips opens it. The first line gives the matrix size.
    std::ofstream(matrix) << "3 3\n1.1 -0.05 0\n0.02 1 0\n0 -0.04 0.95\n";
    VipsOn(state, "recomb", {matrix});
}

} // namespace

// The product of the two lists makes four runs: one thread and every core, each at 8 and 16 bits.
BENCHMARK(BM_Analysis)->ArgNames({"threads", "bits"})->ArgsProduct({{1, 0}, {8, 16}})->Apply(MedianOfFive);
BENCHMARK(BM_Apply)->ArgNames({"threads", "bits"})->ArgsProduct({{1, 0}, {8, 16}})->Apply(MedianOfFive);
BENCHMARK(BM_ImageMagickAutoLevel)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_ImageMagickColorMatrix)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsStats)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
BENCHMARK(BM_VipsRecomb)->ArgName("bits")->Arg(8)->Arg(16)->Apply(OutsideOnce);
