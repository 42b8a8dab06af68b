// Where decoded sound goes: the system's sound output (ALSA) where there is one, or a timed
// output that takes frames at the rate they would play and sounds nothing (machines and test
// runs without a sound device). Either way a write takes as long as the sound it holds, so
// playing time is real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quicktime {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Blocks about as long as the frames take to play; false when the output failed.
    virtual bool Write(const int16_t* frames, size_t count) = 0;
    // Lets what was written play out (the end of a sound).
    virtual void Drain() = 0;
    // Stops at once, dropping what waits to play.
    virtual void Drop() = 0;
    virtual bool IsDevice() const = 0;
};

// The output for a sound of this rate and channel count. VELMORA_AUDIO_OUTPUT chooses: "none"
// the timed output; "alsa:<device>" that ALSA device; "alsa" or unset ALSA's default device.
// A device that cannot be opened leaves the timed output.
std::unique_ptr<AudioSink> OpenAudioSink(int rate, int channels);

std::unique_ptr<AudioSink> OpenTimedSink(int rate, int channels);
// Nil when the device cannot be opened for this rate and channel count.
std::unique_ptr<AudioSink> OpenAlsaSink(int rate, int channels, const char* device);

}  // namespace quicktime
