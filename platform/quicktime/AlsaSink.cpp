// The system's sound output through ALSA (its default device unless one is named).
#include "platform/quicktime/AudioSink.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace quicktime {
namespace {

void Quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink : public AudioSink {
public:
    AlsaSink(snd_pcm_t* pcm, int channels) : m_pcm(pcm), m_channels(channels) {}
    ~AlsaSink() override { snd_pcm_close(m_pcm); }
    bool Write(const int16_t* frames, size_t count) override
    {
        while (count > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, frames, snd_pcm_uframes_t(count));
            if (n < 0) {
                // An underrun or a suspend: recover once, else the output is gone.
                if (snd_pcm_recover(m_pcm, int(n), 1) < 0)
                    return false;
                continue;
            }
            frames += size_t(n) * size_t(m_channels);
            count -= size_t(n);
        }
        return true;
    }
    // Both leave the device ready for the next write (a movie played again).
    void Drain() override
    {
        snd_pcm_drain(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    void Drop() override
    {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    bool IsDevice() const override { return true; }

private:
    snd_pcm_t* m_pcm;
    int m_channels;
};

}  // namespace

std::unique_ptr<AudioSink> OpenAlsaSink(int rate, int channels, const char* device)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(Quiet); });
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    // A fifth of a second of latency: short enough for a stop to be heard at once.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels),
                           unsigned(rate), 1, 200000) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaSink>(pcm, channels);
}

std::unique_ptr<AudioSink> OpenAudioSink(int rate, int channels)
{
    const char* choice = std::getenv("VELMORA_AUDIO_OUTPUT");
    if (choice && std::strcmp(choice, "none") == 0)
        return OpenTimedSink(rate, channels);
    const char* device = "default";
    if (choice && std::strncmp(choice, "alsa:", 5) == 0 && choice[5])
        device = choice + 5;
    if (auto sink = OpenAlsaSink(rate, channels, device))
        return sink;
    return OpenTimedSink(rate, channels);
}

}  // namespace quicktime
