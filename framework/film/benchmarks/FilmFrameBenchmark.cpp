// A film frame: one 35 mm negative frame of the virtual film adapter at 2400 dpi in 24-bit
// colour, scanned without the user interface through our Data Source Manager, Sollary, Korvex,
// Drevant and Pondrel (the film preview, its live preview over the frame, the final scan with
// the gains and tables it gave), by memory transfer, with the virtual scanner's pacing off.
// Reported beside one read of the same bytes from a file in the page cache, with the peak
// memory and a fingerprint of the image (a change meant to leave the scan as it was must leave
// it).
#include "framework/film/benchmarks/ScanBench.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The first frame of the left strip, inches from the film unit's corner.
constexpr float kFrameLeft = 0.1672f, kFrameTop = 0.34625f, kFrameWidth = 0.9449f, kFrameHeight = 1.41732f;
constexpr TW_UINT16 kCapFilmMode = 0x841A;  // 0: colour negative

// The delivered frame, kept for the read beside it.
std::vector<UInt8>& LastFrame()
{
    static std::vector<UInt8> frame;
    return frame;
}

void BM_FilmFrame2400dpiColour(benchmark::State& state)
{
    scantest::Client client;
    if (!scanbench::OpenUnpaced(client, state))
        return;
    if (client.SetOne(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE) != TWRC_SUCCESS ||
        client.SetOne(kCapFilmMode, TWTY_UINT16, 0) != TWRC_SUCCESS) {
        state.SkipWithError("the source takes no film");
        return;
    }
    client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
    client.SetFix32(ICAP_XRESOLUTION, 2400);
    client.SetFix32(ICAP_YRESOLUTION, 2400);
    client.SetArea(kFrameLeft, kFrameTop, kFrameLeft + kFrameWidth, kFrameTop + kFrameHeight);
    scanbench::TimedScans(client, state, LastFrame());
}
// The scan runs on the source's threads: its rate is taken over the wall clock.
BENCHMARK(BM_FilmFrame2400dpiColour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The baseline: the same bytes read back in one read from a file the page cache holds.
void BM_OneReadOfTheFrameBytes(benchmark::State& state)
{
    // About 2,268 x 3,402 pixels of 3 bytes when the scan before it did not run.
    std::vector<UInt8> frame = LastFrame();
    if (frame.empty())
        frame.assign(size_t(2268) * 3402 * 3, 1);
    char path[] = "/tmp/film-frame-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, frame.data(), frame.size()) != ssize_t(frame.size())) {
        state.SkipWithError("no temporary file");
        return;
    }
    std::vector<UInt8> in(frame.size());
    for (auto _ : state) {
        if (pread(fd, in.data(), in.size(), 0) != ssize_t(in.size())) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(in.data());
        benchmark::ClobberMemory();
    }
    close(fd);
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_OneReadOfTheFrameBytes)->Unit(benchmark::kMillisecond);

} // namespace
