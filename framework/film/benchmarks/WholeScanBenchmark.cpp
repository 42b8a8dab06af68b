// The whole scan: a full-glass 600 dpi colour scan of the virtual scanner's chart through our
// Data Source Manager, Sollary, Korvex, Drevant and Pondrel, by memory transfer, with the
// virtual scanner's pacing off (its clock runs a million times faster than the wall clock).
// Reported beside memcpy of the same bytes and beside the USB 2.0 rate: the delivered
// megabytes per second and the process's peak memory, with a fingerprint of the image (a change
// meant to leave the scan as it was must leave it).
#include "framework/film/tests/ScanClient.h"
#include "framework/film/tests/VirtualScannerProbe.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// USB 2.0 high speed: 480 Mbit/s on the wire.
constexpr double kUsb2BytesPerSecond = 480e6 / 8;

// FNV-1a of the delivered image: a change that should leave the scan as it was must leave this.
std::string Fingerprint(const std::vector<UInt8>& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (const UInt8 b : bytes)
        h = (h ^ b) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "image %016llx", static_cast<unsigned long long>(h));
    return text;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_WholeScan600dpiColour(benchmark::State& state)
{
    scantest::Client client;
    for (const auto& scanner : platform::usb::ConfiguredVirtualScanners())
        scantest::Unpace(*scanner);
    if (!client.Open()) {
        state.SkipWithError("the source does not open");
        return;
    }
    client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0);
    client.SetFix32(ICAP_XRESOLUTION, 600);
    client.SetFix32(ICAP_YRESOLUTION, 600);
    // Yes to the large-scan question is the headless alert's default.
    int64_t bytes = 0;
    std::vector<UInt8> last;
    for (auto _ : state) {
        scantest::Scan scan = client.TakeImage();
        if (scan.rc != TWRC_XFERDONE) {
            state.SkipWithError("the scan failed");
            return;
        }
        bytes += int64_t(scan.pixels.size());
        last = std::move(scan.pixels);
    }
    state.SetLabel(Fingerprint(last));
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
