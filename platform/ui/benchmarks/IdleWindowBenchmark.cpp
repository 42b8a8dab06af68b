// What an open window costs while nobody touches it, on a desktop (run it under xvfb-run, or
// on one's own): the processor time of the whole process, its display thread included, over
// 30 s of a client's event loop (WaitNextEvent with a one-tick sleep, as the scan client
// pumps), as a share of one core. Beside it, the same loop with the window hidden (the loop's
// own cost, the baseline) and with a 1 ms event-loop timer such as the driver's idle timer,
// beside a bare thread that sleeps 1 ms at a time (what waking a thousand times a second costs
// this machine whatever does it). IDLE_SECONDS sets another length.
#include "platform/cf/CFString.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

double ProcessSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double IdleSeconds()
{
    const char* v = std::getenv("IDLE_SECONDS");
    const double s = v ? std::atof(v) : 0;
    return s > 0 ? s : 30;
}

// A dialog of the usual controls, drawn and shown.
WindowRef TheWindow()
{
    static WindowRef window = [] {
        Rect content{200, 200, 380, 620};
        WindowRef w = nullptr;
        CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &w);
        CFStringRef title = CFStringCreateWithCString(nullptr, "Velmora Idle", kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(w, title);
        ControlRef root = nullptr, control = nullptr;
        CreateRootControl(w, &root);
        Rect r{20, 20, 38, 220};
        CreateCheckBoxControl(w, &r, title, 1, true, &control);
        r = Rect{50, 20, 72, 200};
        CreateEditTextControl(w, &r, title, false, false, nullptr, &control);
        r = Rect{90, 20, 104, 400};
        CreateProgressBarControl(w, &r, 40, 0, 100, false, &control);
        r = Rect{140, 320, 160, 400};
        CreatePushButtonControl(w, &r, title, &control);
        CFRelease(title);
        return w;
    }();
    return window;
}

void Idle(benchmark::State& state, bool shown, bool timer)
{
    if (!ui::Display()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    WindowRef w = TheWindow();
    if (shown) {
        ShowWindow(w);
        uitest::PumpEvents();
    } else {
        HideWindow(w);
    }
    ui::Display()->Sync();
    EventLoopTimerRef idleTimer = nullptr;
    if (timer)
        InstallEventLoopTimer(GetMainEventLoop(), 0.001, 0.001, [](EventLoopTimerRef, void*) {}, nullptr, &idleTimer);
    const double length = IdleSeconds();
    double share = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessSeconds();
        double wall = 0;
        while (wall < length) {
            EventRecord e{};
            WaitNextEvent(everyEvent, &e, 1, nullptr);
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        share = (ProcessSeconds() - cpuStart) / wall;
        state.SetIterationTime(wall);
    }
    if (idleTimer)
        RemoveEventLoopTimer(idleTimer);
    state.counters["core_percent"] = share * 100;
}

void BM_NoWindowBaseline(benchmark::State& state) { Idle(state, false, false); }

void BM_BareOneMillisecondSleeps(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable never;
    double share = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessSeconds();
        const auto end = start + std::chrono::duration<double>(IdleSeconds());
        while (std::chrono::steady_clock::now() < end) {
            std::unique_lock lock(mutex);
            never.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (ProcessSeconds() - cpuStart) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["core_percent"] = share * 100;
}
void BM_IdleWindow(benchmark::State& state) { Idle(state, true, false); }
void BM_IdleWindowWithOneMillisecondTimer(benchmark::State& state) { Idle(state, true, true); }

BENCHMARK(BM_NoWindowBaseline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BareOneMillisecondSleeps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleWindowWithOneMillisecondTimer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
