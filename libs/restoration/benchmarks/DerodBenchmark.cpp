// The apply phase on the widest line the library takes (30,000 pixels, a 35 mm frame at
// about 21,000 dpi or a letter page at 3,500 dpi), at 8 and 16 bits, against copying the line
// and against a plain per-pixel YUV round trip; and one analysis of a 1,200 x 800 crop.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "libs/restoration/tests/FadedPhoto.h"

namespace {

using namespace derodtest;

struct Prepared {
    Image line;
    tagDEROD_RC_BIT_INFO_DAT records[2];
    tagDEROD_LINE_INFO info;

    explicit Prepared(uint8_t bits) : line(Faded(NaturalPhoto(30000, 1, bits)))
    {
        Image crop = Faded(NaturalPhoto(300, 200, bits));
        const std::vector<uint8_t> c = BuildContainer({Keyed(0, 0, 0, 1)});
        const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
        DERODInciry(c.data(), uint32_t(c.size()), kProduct, &doc, records, 1, &crop.info,
                    crop.bytes.data());
        info = LineOf(30000, bits);
    }
};

void BM_Execute(benchmark::State& state)
{
    const Prepared p(uint8_t(state.range(0)));
    std::vector<uint8_t> out(p.info.dwBytes);
    for (auto _ : state) {
        DERODExecute(p.records, &p.info, p.line.bytes.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.info.dwBytes);
}
BENCHMARK(BM_Execute)->Arg(8)->Arg(16);

void BM_CopyLine(benchmark::State& state)
{
    const Prepared p(uint8_t(state.range(0)));
    std::vector<uint8_t> out(p.info.dwBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), p.line.bytes.data(), p.info.dwBytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.info.dwBytes);
}
BENCHMARK(BM_CopyLine)->Arg(8)->Arg(16);

// The floor of a per-pixel double-precision method: one YUV round trip per pixel.
void BM_PlainYuvRoundTrip(benchmark::State& state)
{
    const Prepared p(8);
    std::vector<uint8_t> out(p.info.dwBytes);
    for (auto _ : state) {
        const uint8_t* in = p.line.bytes.data();
        for (uint32_t x = 0; x < 30000; ++x, in += 3) {
            const double y = 0.299 * in[0] + 0.587 * in[1] + 0.114 * in[2];
            const double u = 0.511 * in[0] - 0.428 * in[1] - 0.083 * in[2];
            const double v = -0.172 * in[0] - 0.339 * in[1] + 0.511 * in[2];
            out[3 * x] = uint8_t(std::clamp(y + 1.371 * u, 0.0, 255.0));
            out[3 * x + 1] = uint8_t(std::clamp(y - 0.698 * u - 0.336 * v, 0.0, 255.0));
            out[3 * x + 2] = uint8_t(std::clamp(y + 1.732 * v, 0.0, 255.0));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.info.dwBytes);
}
BENCHMARK(BM_PlainYuvRoundTrip);

void BM_Analysis(benchmark::State& state)
{
    const Image faded = Faded(NaturalPhoto(1200, 800, 8));
    const std::vector<uint8_t> c = BuildContainer({Keyed(0, 0, 0, 1)});
    const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
    tagDEROD_RC_BIT_INFO_DAT records[2];
    for (auto _ : state) {
        state.PauseTiming();
        Image crop = faded;
        state.ResumeTiming();
        DERODInciry(c.data(), uint32_t(c.size()), kProduct, &doc, records, 1, &crop.info,
                    crop.bytes.data());
        benchmark::DoNotOptimize(crop.bytes.data());
    }
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond);

} // namespace
