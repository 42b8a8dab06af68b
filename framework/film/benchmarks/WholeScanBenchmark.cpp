// The whole scan: full-glass scans of the virtual scanner's chart through our Data Source
// Manager, Sollary, Korvex, Drevant and Pondrel, by memory transfer, with the virtual scanner's
// pacing off (its clock runs a million times faster than the wall clock), at 300, 600 and 1200
// dpi colour and 600 dpi 48-bit colour. Reported beside memcpy of the same bytes and beside the
// USB 2.0 rate:
// - the delivered megabytes per second over the wall clock, the peak memory of the scan, and a
//   fingerprint of the image, checked against the images main's code delivered (a change meant
//   to leave the scans as they were must leave them);
// - the driver's own processing rate: the same scan made a second time with its raw lines
//   served from a replay of the first (the model renders nothing, and the image must be the
//   first's), the device waits the driver makes and the client's fingerprinting taken out,
//   with one thread and with every core; beside it the raw lines' rate and the processor time
//   of all threads;
// - the fixed cost of a scan: a 1 x 1 inch scan at 150 dpi, open to close, step by step, with
//   every device wait the driver makes named (the waits come from the driver's trace lines).
#include "framework/film/tests/ScanClient.h"
#include "framework/film/tests/VirtualScannerProbe.h"
#include "platform/core/Trace.h"
#include "testsupport/ThreadSetting.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#if __has_include("sim/ScanReplay.h")
#include "sim/ScanReplay.h"
#define HAVE_SCAN_REPLAY 1
#endif

namespace {

// USB 2.0 high speed: 480 Mbit/s on the wire; about 40 MB/s reach a bulk reader in practice.
constexpr double kUsb2BytesPerSecond = 480e6 / 8;
constexpr double kUsb2PracticalBytesPerSecond = 40e6;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The device waits the driver traces ("device wait: 500 ms in GL_SetScanParameter"), with
// when they came.
struct Wait {
    double at = 0;  // seconds from the catcher's start
    unsigned ms = 0;
    std::string where;
};

class WaitCatcher {
public:
    WaitCatcher()
    {
        std::lock_guard lock(sLock);
        sWaits.clear();
        sStart = std::chrono::steady_clock::now();
        SetTraceCatcher(&Catch);
    }
    ~WaitCatcher() { SetTraceCatcher(nullptr); }

    std::vector<Wait> waits() const
    {
        std::lock_guard lock(sLock);
        return sWaits;
    }
    double seconds() const
    {
        double sum = 0;
        for (const Wait& w : waits())
            sum += w.ms / 1000.0;
        return sum;
    }
    double now() const { return Seconds(sStart); }

private:
    static void Catch(const char* line)
    {
        unsigned ms = 0;
        char where[200] = {};
        if (std::sscanf(line, "device wait: %u ms in %199s", &ms, where) != 2)
            return;
        std::lock_guard lock(sLock);
        sWaits.push_back({Seconds(sStart), ms, where});
    }
    static inline std::mutex sLock;
    static inline std::vector<Wait> sWaits;
    static inline std::chrono::steady_clock::time_point sStart;
};

// The processor time of every thread of the process so far, in seconds.
double ProcessCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// The process's peak resident memory since the last reset, in megabytes.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// FNV-1a of the delivered image, taken strip by strip as the rows come in order (the image
// itself is not kept, so that the peak memory is the driver's).
class ImagePrint {
public:
    void add(const scantest::Scan& scan, const TW_IMAGEMEMXFER& strip, const UInt8* data)
    {
        if (strip.XOffset != 0 || strip.YOffset != m_rows || strip.Columns != UInt32(scan.info.ImageWidth) ||
            strip.BytesPerRow < scan.rowBytes) {
            m_inOrder = false;
            return;
        }
        for (UInt32 r = 0; r < strip.Rows && m_rows < UInt32(scan.info.ImageLength); ++r, ++m_rows) {
            const UInt8* row = data + size_t(r) * strip.BytesPerRow;
            for (UInt32 i = 0; i < scan.rowBytes; ++i)
                m_hash = (m_hash ^ row[i]) * 1099511628211ull;
            m_bytes += scan.rowBytes;
        }
    }
    bool whole(const scantest::Scan& scan) const { return m_inOrder && m_rows == UInt32(scan.info.ImageLength); }
    std::string text() const
    {
        char t[32];
        std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(m_hash));
        return t;
    }
    uint64_t bytes() const { return m_bytes; }

private:
    uint64_t m_hash = 1469598103934665603ull;
    uint64_t m_bytes = 0;
    UInt32 m_rows = 0;
    bool m_inOrder = true;
};

// What main's code delivered for these scans (the same settings, the same chart).
struct Delivered {
    int dpi, bits;
    const char* image;
};
constexpr Delivered kMainImages[] = {
    {300, 24, "32cdaad934d830a5"},
    {600, 24, "9099f8a6907b60a7"},
    {1200, 24, "c237132d0e7f3f4a"},
    {600, 48, "2aca05470e1c9d66"},
};

const char* MainImage(int dpi, int bits)
{
    for (const Delivered& d : kMainImages)
        if (d.dpi == dpi && d.bits == bits)
            return d.image;
    return "";
}

#ifdef HAVE_SCAN_REPLAY
using Replay = std::shared_ptr<sim::ScanReplay>;
#else
using Replay = std::nullptr_t;
#endif

// The virtual scanner unpaced, its lines kept in (and served from) `replay` when there is one;
// after the client has made its tree (which configures the scanners), before the source opens.
void UnpaceScanner(const Replay& replay = nullptr)
{
    for (const auto& scanner : platform::usb::ConfiguredVirtualScanners()) {
        sim::EngineOptions unpaced;
        unpaced.timeScale = 1e6;
#ifdef HAVE_SCAN_REPLAY
        unpaced.replay = replay;
#else
        (void)replay;
#endif
        scanner->setScanEngine(std::make_unique<sim::DeviceEngine>(unpaced));
    }
}

// A full-glass colour scan at `dpi`, 8 or 16 bits a channel, open in `client`.
bool SetUpScan(scantest::Client& client, int dpi, int bits)
{
    return client.Open() && client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0) == TWRC_SUCCESS &&
           client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB) == TWRC_SUCCESS &&
           client.SetOne(ICAP_BITDEPTH, TWTY_UINT16, bits == 48 ? 16 : 8) == TWRC_SUCCESS &&
           client.SetFix32(ICAP_XRESOLUTION, float(dpi)) == TWRC_SUCCESS &&
           client.SetFix32(ICAP_YRESOLUTION, float(dpi)) == TWRC_SUCCESS;
}

struct Delivery {
    bool ok = false;
    std::string error;
    ImagePrint print;
    double seconds = 0;
    double clientSeconds = 0;  // in the client's fingerprinting of the strips
    UInt32 rows = 0;
};

// One scan, its strips fingerprinted as they come. Yes to the large-scan question is the
// headless alert's default.
Delivery TakeScan(scantest::Client& client)
{
    Delivery d;
    client.m_stripSink = [&](const scantest::Scan& scan, const TW_IMAGEMEMXFER& strip, const UInt8* data) {
        const auto from = std::chrono::steady_clock::now();
        d.print.add(scan, strip, data);
        d.clientSeconds += Seconds(from);
    };
    const auto start = std::chrono::steady_clock::now();
    const scantest::Scan scan = client.TakeImage();
    d.seconds = Seconds(start);
    d.rows = UInt32(scan.info.ImageLength);
    client.m_stripSink = nullptr;
    if (scan.rc != TWRC_XFERDONE)
        d.error = "the scan failed";
    else if (!d.print.whole(scan))
        d.error = "the strips did not come as whole rows in order";
    else
        d.ok = true;
    return d;
}

void WholeScan(benchmark::State& state, int dpi, int bits)
{
    scantest::Client client;
    UnpaceScanner();
    if (!SetUpScan(client, dpi, bits)) {
        state.SkipWithError("the source does not open or take the settings");
        return;
    }
    ResetPeakMemory();
    uint64_t bytes = 0;
    Delivery last;
    for (auto _ : state) {
        last = TakeScan(client);
        if (!last.ok) {
            state.SkipWithError(last.error.c_str());
            return;
        }
        bytes += last.print.bytes();
    }
    const std::string main = MainImage(dpi, bits);
    state.SetLabel("image " + last.print.text() + (main.empty() ? " (main's not known)" : ""));
    if (!main.empty() && main != last.print.text()) {
        state.SkipWithError(("the image differs from main's " + main + ": " + last.print.text()).c_str());
        return;
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["usb2_MBps"] = kUsb2PracticalBytesPerSecond / 1e6;
    state.counters["usb2_wire_MBps"] = kUsb2BytesPerSecond / 1e6;
}

// The scan runs on the source's threads: its rate is taken over the wall clock.
void BM_WholeScan300dpiColour(benchmark::State& state) { WholeScan(state, 300, 24); }
void BM_WholeScan600dpiColour(benchmark::State& state) { WholeScan(state, 600, 24); }
void BM_WholeScan1200dpiColour(benchmark::State& state) { WholeScan(state, 1200, 24); }
void BM_WholeScan600dpi48bit(benchmark::State& state) { WholeScan(state, 600, 48); }
BENCHMARK(BM_WholeScan300dpiColour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WholeScan600dpiColour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WholeScan1200dpiColour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WholeScan600dpi48bit)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

#ifdef HAVE_SCAN_REPLAY
// The driver alone: the scan made once to keep its raw lines, then again from them, its time
// less the device waits the driver made and the client's fingerprinting of the strips. The
// thread setting is the driver's (1, or 0 for every core).
void DriverOwn(benchmark::State& state, int dpi, int bits)
{
    const testsupport::ThreadSetting threads(state.range(0));
    auto replay = std::make_shared<sim::ScanReplay>();
    scantest::Client client;
    UnpaceScanner(replay);
    if (!SetUpScan(client, dpi, bits)) {
        state.SkipWithError("the source does not open or take the settings");
        return;
    }
    const Delivery first = TakeScan(client);
    if (!first.ok) {
        state.SkipWithError(first.error.c_str());
        return;
    }
    uint64_t bytes = 0, raw = 0;
    double own = 0, waited = 0, cpu = 0, clientTime = 0;
    for (auto _ : state) {
        const uint64_t served = replay->linesServed(), servedBytes = replay->bytesServed();
        WaitCatcher waits;
        const double cpuBefore = ProcessCpuSeconds();
        const Delivery again = TakeScan(client);
        cpu += ProcessCpuSeconds() - cpuBefore;
        if (!again.ok) {
            state.SkipWithError(again.error.c_str());
            return;
        }
        if (replay->linesServed() - served < again.rows) {
            state.SkipWithError("the scan was rendered again, not replayed");
            return;
        }
        if (again.print.text() != first.print.text()) {
            state.SkipWithError("the replayed scan gave another image");
            return;
        }
        const double driver = again.seconds - waits.seconds() - again.clientSeconds;
        waited += waits.seconds();
        clientTime += again.clientSeconds;
        own += driver;
        state.SetIterationTime(driver);
        bytes += again.print.bytes();
        raw += replay->bytesServed() - servedBytes;
    }
    state.SetBytesProcessed(int64_t(bytes));
    // The raw lines the driver took in, per second of its own.
    state.counters["raw_MBps"] = own > 0 ? double(raw) / own / 1e6 : 0;
    state.counters["waits_s"] = waited / double(state.iterations());
    state.counters["own_s"] = own / double(state.iterations());
    state.counters["client_s"] = clientTime / double(state.iterations());
    // The processor time of all threads: beside own_s it shows how much of the wall the cores
    // were busy, and what a client's handling of the bytes takes.
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["usb2_MBps"] = kUsb2PracticalBytesPerSecond / 1e6;
    state.SetLabel("image " + first.print.text());
}
void OneScanPerThreadSetting(benchmark::internal::Benchmark* b)
{
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
}
void BM_DriverOwn300dpiColour(benchmark::State& state) { DriverOwn(state, 300, 24); }
void BM_DriverOwn600dpiColour(benchmark::State& state) { DriverOwn(state, 600, 24); }
void BM_DriverOwn1200dpiColour(benchmark::State& state) { DriverOwn(state, 1200, 24); }
void BM_DriverOwn600dpi48bit(benchmark::State& state) { DriverOwn(state, 600, 48); }
BENCHMARK(BM_DriverOwn300dpiColour)->Apply(OneScanPerThreadSetting);
BENCHMARK(BM_DriverOwn600dpiColour)->Apply(OneScanPerThreadSetting);
BENCHMARK(BM_DriverOwn1200dpiColour)->Apply(OneScanPerThreadSetting);
BENCHMARK(BM_DriverOwn600dpi48bit)->Apply(OneScanPerThreadSetting);
#endif

// The fixed cost: a 1 x 1 inch colour scan at 150 dpi from a source just opened, to its close,
// step by step; the named waits go to the benchmark's output.
void BM_FixedCost1x1in150dpi(benchmark::State& state)
{
    for (auto _ : state) {
        WaitCatcher catcher;
        scantest::Client client;
        UnpaceScanner();
        double marks[4] = {};
        const auto start = std::chrono::steady_clock::now();
        const bool open = client.Open();
        marks[0] = catcher.now();
        if (!open || client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0) != TWRC_SUCCESS ||
            client.SetFix32(ICAP_XRESOLUTION, 150) != TWRC_SUCCESS ||
            client.SetFix32(ICAP_YRESOLUTION, 150) != TWRC_SUCCESS || client.SetArea(1, 1, 2, 2) != TWRC_SUCCESS) {
            state.SkipWithError("the source does not open or take the settings");
            return;
        }
        const scantest::Scan scan = client.TakeImage();
        marks[1] = catcher.now();
        const scantest::Scan second = client.TakeImage();
        marks[2] = catcher.now();
        client.Close();
        marks[3] = catcher.now();
        const double total = Seconds(start);
        if (scan.rc != TWRC_XFERDONE || second.rc != TWRC_XFERDONE) {
            state.SkipWithError("the scan failed");
            return;
        }
        // The waits of each step, by where the driver made them.
        static const char* const kSteps[] = {"open", "first scan", "second scan", "close"};
        std::map<std::string, std::pair<unsigned, unsigned>> byPlace[4];  // count, ms
        double stepWaits[4] = {};
        for (const Wait& w : catcher.waits()) {
            int step = 0;
            while (step < 3 && w.at > marks[step])
                ++step;
            auto& [count, ms] = byPlace[step][w.where];
            ++count;
            ms += w.ms;
            stepWaits[step] += w.ms / 1000.0;
        }
        std::fprintf(stderr, "fixed cost of a 1 x 1 in scan at 150 dpi: %.2f s\n", total);
        for (int s = 0; s < 4; ++s) {
            const double took = marks[s] - (s ? marks[s - 1] : 0.0);
            std::fprintf(stderr, "  %-11s %6.2f s: device waits %5.2f s, the rest %5.2f s\n", kSteps[s], took,
                         stepWaits[s], took - stepWaits[s]);
            for (const auto& [where, wait] : byPlace[s])
                std::fprintf(stderr, "      %-44s %3u x, %6u ms\n", where.c_str(), wait.first, wait.second);
            state.counters[std::string(kSteps[s]) + "_s"] = took;
        }
        double waits = 0;
        for (double w : stepWaits)
            waits += w;
        state.counters["waits_s"] = waits;
        state.counters["rest_s"] = total - waits;
        state.SetIterationTime(total);
    }
}
BENCHMARK(BM_FixedCost1x1in150dpi)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// The baseline: memcpy of a 1200 dpi full-glass colour image (10,200 x 14,040 pixels of 3
// bytes).
void BM_MemcpyOf1200dpiImage(benchmark::State& state)
{
    const size_t size = size_t(10200) * 14040 * 3;
    std::vector<unsigned char> in(size, 1), out(size);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), size);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MemcpyOf1200dpiImage)->Unit(benchmark::kMillisecond);

} // namespace
