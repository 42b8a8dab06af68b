// The whole scan: a full-glass 600 dpi colour scan of the virtual scanner's chart through our
// Data Source Manager, Sollary, Korvex, Drevant and Pondrel, by memory transfer, with the
// virtual scanner's pacing off (its clock runs a million times faster than the wall clock).
// Reported beside memcpy of the same bytes and beside the USB 2.0 rate: the delivered
// megabytes per second and the process's peak memory.
#include "framework/film/tests/ScanClient.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

// USB 2.0 high speed: 480 Mbit/s on the wire.
constexpr double kUsb2BytesPerSecond = 480e6 / 8;

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_WholeScan600dpiColour(benchmark::State& state)
{
    scantest::Client client;
    for (const auto& scanner : platform::usb::ConfiguredVirtualScanners()) {
        sim::EngineOptions unpaced;
        unpaced.timeScale = 1e6;
        scanner->setScanEngine(std::make_unique<sim::DeviceEngine>(unpaced));
    }
    if (!client.Open()) {
        state.SkipWithError("the source does not open");
        return;
    }
    client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0);
    client.SetFix32(ICAP_XRESOLUTION, 600);
    client.SetFix32(ICAP_YRESOLUTION, 600);
    // Yes to the large-scan question is the headless alert's default.
    int64_t bytes = 0;
    for (auto _ : state) {
        const scantest::Scan scan = client.TakeImage();
        if (scan.rc != TWRC_XFERDONE) {
            state.SkipWithError("the scan failed");
            return;
        }
        bytes += int64_t(scan.pixels.size());
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_MB"] = PeakMegabytes();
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
