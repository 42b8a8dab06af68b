// Sound files made for the tests: tones written by libsndfile in the container asked for, and
// standard MIDI files put together byte by byte.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qttest {

// A tone of the given length; false when libsndfile cannot write that container.
inline bool WriteTone(const std::string& path, int format, double seconds, int rate = 22050, int channels = 1)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    const size_t frames = size_t(seconds * rate);
    std::vector<short> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = short(8000 * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    sf_writef_short(f, samples.data(), sf_count_t(frames));
    sf_close(f);
    return true;
}

inline void PutVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[4];
    int n = 0;
    bytes[n++] = uint8_t(v & 0x7F);
    while (v >>= 7)
        bytes[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n > 0)
        out.push_back(bytes[--n]);
}

inline void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

struct MidiEvent {
    uint32_t delta;
    std::vector<uint8_t> bytes;  // status and data, or FF type length data
};

inline std::vector<uint8_t> Track(const std::vector<MidiEvent>& events, bool endOfTrack = true)
{
    std::vector<uint8_t> body;
    for (const MidiEvent& e : events) {
        PutVarLen(body, e.delta);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    if (endOfTrack) {
        PutVarLen(body, 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
    }
    std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
    PutBE(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline std::vector<uint8_t> Midi(int format, uint16_t division, const std::vector<std::vector<uint8_t>>& tracks)
{
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    PutBE(out, uint32_t(format), 2);
    PutBE(out, uint32_t(tracks.size()), 2);
    PutBE(out, division, 2);
    for (const auto& t : tracks)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

inline std::vector<uint8_t> Tempo(uint32_t microsecondsPerQuarter)
{
    return {0xFF, 0x51, 0x03, uint8_t(microsecondsPerQuarter >> 16), uint8_t(microsecondsPerQuarter >> 8),
            uint8_t(microsecondsPerQuarter)};
}

// A piece of the given number of quarter notes at 120 beats a minute: a C held, then let go.
inline std::vector<uint8_t> Piece(int quarters)
{
    return Midi(0, 480, {Track({{0, {0xC0, 0x00}}, {0, {0x90, 60, 100}}, {uint32_t(480 * quarters), {0x80, 60, 0}}})});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace qttest
