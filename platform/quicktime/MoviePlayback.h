// One sound playing: its source read in small pieces on a thread of its own and written to an
// output, until the end, a pause or a stop. The caller's thread only starts, pauses and asks.
#pragma once

#include "platform/quicktime/AudioSink.h"
#include "platform/quicktime/SoundSource.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace quicktime {

class MoviePlayback {
public:
    MoviePlayback(std::string path, std::unique_ptr<SoundSource> source);
    ~MoviePlayback();  // stops at once
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    void Start();
    void Pause();
    // Back to the start (paused when it was playing, then going on).
    bool Rewind();
    bool IsDone() const { return m_done; }
    bool Failed() const { return m_failed; }
    bool ThroughDevice() const { return m_throughDevice; }
    double Seconds() const { return m_seconds; }
    double PlayedSeconds() const { return double(m_frames) / m_rate; }

private:
    void Play();
    void Join();

    std::string m_path;
    std::unique_ptr<SoundSource> m_source;
    std::unique_ptr<AudioSink> m_sink;
    int m_rate;
    int m_channels;
    double m_seconds;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_throughDevice{false};
    std::atomic<uint64_t> m_frames{0};
};

}  // namespace quicktime
