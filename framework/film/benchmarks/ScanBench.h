// What the whole-scan benchmarks share: the client opened on the unpaced virtual scanner, the
// timed scans, and what they report beside their rate (a fingerprint of the delivered image, so
// that a change meant to leave the scan as it was can be seen to, and the process's peak memory).
#pragma once

#include "framework/film/tests/ScanClient.h"
#include "framework/film/tests/VirtualScannerProbe.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace scanbench {

// FNV-1a of the delivered image.
inline std::string Fingerprint(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (const uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "image %016llx", static_cast<unsigned long long>(h));
    return text;
}

inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The virtual scanner's clock a million times faster, the source opened, no progress window.
inline bool OpenUnpaced(scantest::Client& client, benchmark::State& state)
{
    for (const auto& scanner : platform::usb::ConfiguredVirtualScanners())
        scantest::Unpace(*scanner, scantest::DriverWaits::full);
    if (!client.Open()) {
        state.SkipWithError("the source does not open");
        return false;
    }
    client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0);
    return true;
}

// The timed scans; the last image stays in `last`, and the rate, fingerprint and peak memory
// are reported.
inline void TimedScans(scantest::Client& client, benchmark::State& state, std::vector<uint8_t>& last)
{
    int64_t bytes = 0;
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
}

} // namespace scanbench
