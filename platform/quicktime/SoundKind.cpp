/*
 * Chooses a decoder for a sound file by its leading bytes. OpenSoundSource reads up to 16 of them,
 * SniffSoundKind sorts them into a kind, and the opener for that kind then opens the path afresh.
 * A nil source means the file could not be read, was not recognised or was refused by its decoder.
 */
#include "platform/quicktime/SoundSource.h"

#include "platform/quicktime/StandardMidiFile.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace quicktime {

std::unique_ptr<SoundSource> OpenSampledSound(const std::string& path, std::string* why);
std::unique_ptr<SoundSource> OpenMidiSound(const std::string& path, std::string* why);

SoundKind SniffSoundKind(const uint8_t* head, size_t size)
{
    auto is = [&](size_t at, const char* text) {
        const size_t n = std::strlen(text);
        // The size is checked first, so a short head is no match and is not read past its end.
        return size >= at + n && std::memcmp(head + at, text, n) == 0;
    };
    if (is(0, "MThd"))
        return SoundKind::midi;
    // RIFF and FORM are general containers, so the type at byte 8 must match too.
    if ((is(0, "RIFF") && is(8, "WAVE")) || (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))))
        return SoundKind::sampled;
    if (is(0, "ID3"))
        return SoundKind::sampled;
    // An MPEG audio frame: eleven set sync bits, a layer and a bit rate that are not reserved.
    if (size >= 3 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0 &&
        (head[2] & 0xF0) != 0xF0)
        return SoundKind::sampled;
    return SoundKind::unknown;
}

std::unique_ptr<SoundSource> OpenSoundSource(const std::string& path, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (why)
            *why = "cannot open";
        return nullptr;
    }
    uint8_t head[16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file under 16 bytes gives a smaller count, which keeps the zero padding from being
    // sniffed.
    const size_t got = size_t(in.gcount());
    switch (SniffSoundKind(head, got)) {
    case SoundKind::sampled: return OpenSampledSound(path, why);
    case SoundKind::midi: return OpenMidiSound(path, why);
    default:
        if (why)
            *why = "not a sound file";
        return nullptr;
    }
}

}  // namespace quicktime
