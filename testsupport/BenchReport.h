// How the speed benchmarks run and report, the same in every folder: ours with one thread
// and with every core the run has (the thread setting the filters and libraries read), the
// outside tools with as many threads as those cores, all as the time per megapixel of the
// shared image, and all the median of five repetitions (scripts/benchmarks runs each program
// on one core, on five and on all of them).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/OutsideBench.h"
#include "testsupport/ThreadSetting.h"

namespace testsupport {

// Time per megapixel, whose median is taken like a time's; the table turns it into megapixels
// per second.
inline void ReportMegapixels(benchmark::State& state, double megapixels)
{
    state.counters["per_MP"] = benchmark::Counter(
        megapixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Apply to our benchmarks: five repetitions, reported as their median (and the other
// aggregates). Their first argument is the thread setting (1, or 0 for every core).
inline void MedianOfFive(benchmark::internal::Benchmark* b)
{
    b->Repetitions(kBenchRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The best of three repetitions: the virtual scanner's rendering figures.
inline void BestOfThree(benchmark::internal::Benchmark* b)
{
    b->Repetitions(3)
        ->ComputeStatistics("best",
                            [](const std::vector<double>& v) {
                                return *std::min_element(v.begin(), v.end());
                            })
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// An outside tool's figures, measured by `measure` inside the single iteration.
template <typename Measure>
void RunOutside(benchmark::State& state, double megapixels, Measure measure)
{
    OutsideSpeed speed;
    for (auto _ : state) {
        speed = measure();
        state.SetIterationTime(speed.ok ? speed.seconds : 1.0);
    }
    if (!speed.ok) {
        state.SkipWithError(speed.error.c_str());
        return;
    }
    state.counters["per_MP"] = speed.seconds / megapixels;  // seconds
    state.counters["threads"] = speed.threads;
}

// Apply to an outside tool's benchmark: one iteration (the repetitions are the tool's runs
// inside it), its time the tool's median.
inline void OutsideOnce(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The shared image as PNM and as vips' own file, written once per process.
struct OutsideImages {
    BenchFolder folder;
    std::string pnm[2];   // 8, 16 bits
    std::string vips[2];

    const std::string& Pnm(uint16_t bits)
    {
        std::string& p = pnm[bits == 8 ? 0 : 1];
        if (p.empty()) {
            p = folder.file(bits == 8 ? "image8.ppm" : "image16.ppm");
            WritePnm(SharedBenchImage(bits), p);
        }
        return p;
    }
    const std::string& Vips(uint16_t bits)
    {
        std::string& v = vips[bits == 8 ? 0 : 1];
        if (v.empty())
            v = VipsImage(folder, Pnm(bits), bits == 8 ? "image8" : "image16");
        return v;
    }
};

inline OutsideImages& SharedOutsideImages()
{
    static OutsideImages images;
    return images;
}

// An outside benchmark: ImageMagick's operation on the shared picture of state.range(0) bits.
inline void ImageMagickOn(benchmark::State& state, const std::vector<std::string>& operation)
{
    const uint16_t bits = uint16_t(state.range(0));
    OutsideImages& images = SharedOutsideImages();
    RunOutside(state, SharedBenchImage(bits).megapixels(),
               [&] { return MeasureImageMagick(images.folder, images.Pnm(bits), operation); });
}

// An outside benchmark: `vips <operation> <picture> [<output>] <arguments>` on the picture of
// state.range(0) bits.
inline void VipsOn(benchmark::State& state, const std::string& operation,
                   const std::vector<std::string>& arguments, bool writesImage = true)
{
    const uint16_t bits = uint16_t(state.range(0));
    OutsideImages& images = SharedOutsideImages();
    RunOutside(state, SharedBenchImage(bits).megapixels(), [&] {
        return MeasureVips(images.folder, images.Vips(bits), operation,
                           writesImage ? images.folder.file("out.v") : "", arguments);
    });
}

// A file's bytes, empty when it cannot be read (the parameter file of a benchmark).
inline std::vector<uint8_t> FileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace testsupport
