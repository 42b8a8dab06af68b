// Decoded sound: interleaved signed 16-bit frames at a rate, read in turns until the end.
// Each kind of file has its own source; OpenSoundSource picks it from the file's first bytes
// (never from its name or Finder type, which a user can change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quicktime {

class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // The length in seconds, as far as it is known before playing (0 when it is not).
    virtual double Seconds() const = 0;
    // Up to maxFrames frames into out (maxFrames x Channels() samples); 0 at the end.
    virtual size_t Read(int16_t* out, size_t maxFrames) = 0;
};

enum class SoundKind { unknown, sampled, midi };

// What the first bytes of a file say it holds: RIFF WAVE, AIFF or AIFC, MPEG audio (an ID3
// tag or a frame sync), or a standard MIDI file.
SoundKind SniffSoundKind(const uint8_t* head, size_t size);

// The source for a file; nil (with a reason) when it cannot be played.
std::unique_ptr<SoundSource> OpenSoundSource(const std::string& path, std::string* why = nullptr);

// The sampled-sound decoder over bytes in memory, for the fuzz target and tests.
std::unique_ptr<SoundSource> OpenSampledSoundFromMemory(const uint8_t* data, size_t size, std::string* why = nullptr);

// The SoundFont MIDI files play with: VELMORA_SOUNDFONT when set, else the General MIDI
// SoundFont of the system; "" when there is none (MIDI then plays silence for its length).
std::string SoundFontPath();

}  // namespace quicktime
