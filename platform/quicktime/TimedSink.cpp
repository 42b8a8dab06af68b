// The output without a device: frames are taken at the rate they would play.
#include "platform/quicktime/AudioSink.h"

#include "platform/quicktime/QuickTimeTestAPI.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quicktime {
namespace {

std::atomic<uint64_t> gTimedFrames{0};

class TimedSink : public AudioSink {
    using Clock = std::chrono::steady_clock;

public:
    explicit TimedSink(int rate) : m_rate(rate), m_start(Clock::now()) {}
    bool Write(const int16_t*, size_t count) override
    {
        // After a pause the clock starts again from now: what was written before has played.
        const Clock::time_point now = Clock::now();
        if (now > PlayedBy(m_frames) + std::chrono::milliseconds(100))
            m_start = now - (PlayedBy(m_frames) - m_start);
        m_frames += count;
        gTimedFrames += count;
        // Sleep until the frames written so far would have played.
        std::this_thread::sleep_until(PlayedBy(m_frames));
        return true;
    }
    void Drain() override {}
    void Drop() override {}
    bool IsDevice() const override { return false; }

private:
    Clock::time_point PlayedBy(uint64_t frames) const
    {
        return m_start + std::chrono::microseconds(frames * 1000000 / uint64_t(m_rate));
    }
    int m_rate;
    Clock::time_point m_start;
    uint64_t m_frames = 0;
};

}  // namespace

std::unique_ptr<AudioSink> OpenTimedSink(int rate, int)
{
    return std::make_unique<TimedSink>(rate);
}

}  // namespace quicktime

namespace quicktime_test {
uint64_t TimedFramesPlayed() { return quicktime::gTimedFrames; }
void ResetTimedFrames() { quicktime::gTimedFrames = 0; }
}  // namespace quicktime_test
