// Standard MIDI files (formats 0, 1 and 2), read only as far as playing time needs: every
// chunk and event is walked with its lengths checked against the data, tempo changes are
// gathered, and the length of the piece in seconds comes out. Anything that does not hold
// together is refused before a synthesizer sees the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace smf {

struct Summary {
    int format = 0;
    int tracks = 0;
    double seconds = 0;  // from the start to the last event of the longest track
};

// False (with a reason) for data that is not a whole standard MIDI file.
bool Read(const uint8_t* data, size_t size, Summary& out, std::string* why = nullptr);

}  // namespace smf
