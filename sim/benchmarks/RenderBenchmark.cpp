// The virtual scanner's raw lines as a final scan reads them: a full-glass window over the
// chart's cross lines at 1600 dpi (the raw lines of a 1200 dpi scan), 8-bit colour through the
// chip's shading and gamma, and 16-bit colour without them (a 48-bit scan), set up register by
// register and read in one bulk transfer; with one thread and with every core. The rate is of
// raw line bytes delivered (per_MB: seconds a megabyte, its best the fastest repetition).
#include "sim/tests/DriverSetup.h"
#include "testsupport/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr uint32_t kLines = 1200;

// Dark words and gains of every slot the window's positions take, and gamma thresholds on a
// rising curve, as a calibration would leave them.
void WriteCalibration(simtest::EngineRig& rig, uint32_t slots)
{
    std::vector<uint16_t> table(size_t(sim::ShadingWordAddress(slots, 0)) + 2, 0);
    for (uint32_t slot = 0; slot < slots; ++slot)
        for (int c = 0; c < 3; ++c) {
            const uint32_t word = sim::ShadingWordAddress(slot, c);
            table[word] = uint16_t(2000 + (slot * 7 + uint32_t(c) * 13) % 300);
            table[word + 1] = uint16_t(9000 + (slot * 11 + uint32_t(c) * 5) % 900);
        }
    (void)simtest::SendBufferWords(rig, 0, table);
    std::vector<uint16_t> thresholds;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            thresholds.push_back(uint16_t(std::lround(std::pow(v / 255.0, 2.2) * 65535)));
    (void)simtest::SendSramWords(rig, 0, thresholds);
}

void RawLines(benchmark::State& state, bool sixteenBit)
{
    const testsupport::ThreadSetting threads(state.range(0));
    simtest::EngineRig rig;
    rig.warmLamps();
    simtest::DriverWindow w;
    w.left = uint32_t(sim::kGlassLeftPixel);
    w.dpi = 1600;
    w.width = uint32_t(8.5 * w.dpi);
    w.lines = kLines;
    w.sixteenBit = sixteenBit;
    w.feed = simtest::GlassFeed(8.2);
    w.shadingBits = sixteenBit ? 0x00 : 0x20;
    w.gamma = !sixteenBit;
    WriteCalibration(rig, w.firstPosition() + w.width + 2);
    uint64_t bytes = 0;
    std::vector<uint8_t> raw;
    // Reads of 100 lines, as the device's buffer gives them: the clock moves on by their time.
    const uint32_t chunk = 100;
    for (auto _ : state) {
        w.apply(rig);
        rig.clock += simtest::FeedSeconds(w.feed) + 1.0;
        for (uint32_t done = 0; done < kLines; done += chunk) {
            rig.clock += 2.0 * chunk * w.exposureMs / 1000.0;
            if (rig.readScan(chunk * w.lineBytes(), raw) != sim::UsbResult::ok || raw.size() != chunk * w.lineBytes()) {
                state.SkipWithError("the scan's lines did not come");
                return;
            }
            bytes += raw.size();
        }
        // Home again for the next scan.
        rig.clock += 100;
    }
    state.SetBytesProcessed(int64_t(bytes));
    // Seconds a megabyte, so that the best of the repetitions is their least.
    state.counters["per_MB"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RawLines1600dpiColour8(benchmark::State& state) { RawLines(state, false); }
void BM_RawLines1600dpiColour16(benchmark::State& state) { RawLines(state, true); }

BENCHMARK(BM_RawLines1600dpiColour8)->ArgName("threads")->Arg(1)->Arg(0)->Apply(testsupport::BestOfThree);
BENCHMARK(BM_RawLines1600dpiColour16)->ArgName("threads")->Arg(1)->Arg(0)->Apply(testsupport::BestOfThree);

} // namespace
