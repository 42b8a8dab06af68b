// Standard MIDI files: the end-of-scan sound is a file the user chooses.
#include "platform/quicktime/StandardMidiFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    smf::Summary summary;
    smf::Read(data, size, summary);
    return 0;
}
