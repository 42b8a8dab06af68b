// Sampled sound files (WAV, AIFF, MP3): the end-of-scan sound is a file the user chooses. The
// decoder is asked for a bounded number of frames, as much as a five-second sound needs.
#include "platform/quicktime/SoundSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto source = quicktime::OpenSampledSoundFromMemory(data, size);
    if (!source)
        return 0;
    std::vector<int16_t> block(4096 * size_t(source->Channels()));
    for (int i = 0; i < 64; ++i)
        if (source->Read(block.data(), 4096) == 0)
            break;
    return 0;
}
