// WAV, AIFF and MP3 through libsndfile, from a file or from bytes in memory.
#include "platform/quicktime/SoundSource.h"

#include <sndfile.h>

#include <cstring>
#include <vector>

namespace quicktime {
namespace {

// Sounds outside these bounds are not something a scanner's end sound can be.
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;

// A read position over bytes that belong to the caller. They are not copied, so they must outlive
// the sound source made from them.
struct Memory {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t at = 0;
};

sf_count_t MemLength(void* user) { return static_cast<Memory*>(user)->size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<Memory*>(user);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : m->size + offset;
    // The position just past the last byte is allowed. A refused seek moves nothing: at 40 of 100
    // bytes, an offset of -50 from the current place gives -10, so -1 is returned and the position
    // stays 40.
    if (to < 0 || to > m->size)
        return -1;
    return m->at = to;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // Cut to what is left: at 90 of 100 bytes, a request for 32 copies 10, and the next one
    // returns 0.
    const sf_count_t n = count < m->size - m->at ? count : m->size - m->at;
    if (n > 0)
        std::memcpy(out, m->data + m->at, size_t(n));
    m->at += n > 0 ? n : 0;
    return n > 0 ? n : 0;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<Memory*>(user)->at; }

class SampledSound : public SoundSource {
public:
    SampledSound(SNDFILE* file, const SF_INFO& info, std::unique_ptr<Memory> memory)
        : m_file(file), m_info(info), m_memory(std::move(memory))
    {
    }
    // The destructor body runs before the members are destroyed, so libsndfile can still reach
    // m_memory while it closes.
    ~SampledSound() override { sf_close(m_file); }
    int Rate() const override { return m_info.samplerate; }
    int Channels() const override { return m_info.channels; }
    double Seconds() const override
    {
        // A frame count of zero or SF_COUNT_MAX is taken as an unknown length. Otherwise 11025
        // frames at 22050 a second give 0.5.
        return m_info.frames > 0 && m_info.frames < SF_COUNT_MAX ? double(m_info.frames) / m_info.samplerate : 0;
    }
    size_t Read(int16_t* out, size_t maxFrames) override
    {
        // Counted in frames, not samples: 100 stereo frames fill 200 values of out.
        const sf_count_t got = sf_readf_short(m_file, out, sf_count_t(maxFrames));
        return got > 0 ? size_t(got) : 0;
    }

private:
    SNDFILE* m_file;
    SF_INFO m_info;
    std::unique_ptr<Memory> m_memory;  // what a memory source reads from
};

// Takes over the open handle: it is either closed here or passed to the SampledSound that closes
// it later.
std::unique_ptr<SoundSource> Checked(SNDFILE* file, const SF_INFO& info, std::unique_ptr<Memory> memory,
                                     std::string* why)
{
    if (!file) {
        // With no handle to ask, libsndfile gives the error of the failed open.
        if (why)
            *why = sf_strerror(nullptr);
        return nullptr;
    }
    // Seconds divides by the rate, so a rate below 1 must not get past here.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate) {
        sf_close(file);
        if (why)
            *why = "unplayable channels or rate";
        return nullptr;
    }
    return std::make_unique<SampledSound>(file, info, std::move(memory));
}

}  // namespace

std::unique_ptr<SoundSource> OpenSampledSound(const std::string& path, std::string* why)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return Checked(file, info, nullptr, why);
}

std::unique_ptr<SoundSource> OpenSampledSoundFromMemory(const uint8_t* data, size_t size, std::string* why)
{
    // On the heap because libsndfile keeps this address: moving the unique_ptr into the source
    // leaves the Memory where it is.
    auto memory = std::make_unique<Memory>(Memory{data, sf_count_t(size)});
    static SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, memory.get());
    return Checked(file, info, std::move(memory), why);
}

}  // namespace quicktime
