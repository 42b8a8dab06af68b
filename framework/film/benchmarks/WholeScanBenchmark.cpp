// The whole scan: a full-glass 600 dpi colour scan of the virtual scanner's chart through our
// Data Source Manager, Sollary, Korvex, Drevant and Pondrel, by memory transfer, with the
// virtual scanner's pacing off (its clock runs a million times faster than the wall clock).
// Reported beside memcpy of the same bytes and beside the USB 2.0 rate: the delivered
// megabytes per second and the process's peak memory, with a fingerprint of the image (a change
// meant to leave the scan as it was must leave it).
#include "framework/film/benchmarks/ScanBench.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// USB 2.0 high speed: 480 Mbit/s on the wire.
constexpr double kUsb2BytesPerSecond = 480e6 / 8;

void BM_WholeScan600dpiColour(benchmark::State& state)
{
    scantest::Client client;
    if (!scanbench::OpenUnpaced(client, state))
        return;
    client.SetFix32(ICAP_XRESOLUTION, 600);
    client.SetFix32(ICAP_YRESOLUTION, 600);
    // Yes to the large-scan question is the headless alert's default.
    std::vector<UInt8> last;
    scanbench::TimedScans(client, state, last);
    state.counters["usb2_MBps"] = kUsb2BytesPerSecond / 1e6;
}

// The scan runs on the source's threads: its rate is taken over the wall clock.
BENCHMARK(BM_WholeScan600dpiColour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The baseline: memcpy of one such image (5,100 x 7,020 pixels of 3 bytes).
void BM_MemcpyOfTheImage(benchmark::State& state)
{
    const size_t size = size_t(5100) * 7020 * 3;
    std::vector<unsigned char> in(size, 1), out(size);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), size);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MemcpyOfTheImage)->Unit(benchmark::kMillisecond);

} // namespace
