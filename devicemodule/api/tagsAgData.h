// The automatic-gradation record the framework and the device module exchange (SetAGData,
// GetAGData): 22 unsigned 16-bit words in host byte order, gains fixed point with 12 fraction
// bits. The gradation library includes this definition too.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 2)
struct tagsAgData {
    uint16_t words[22];
};
#pragma pack(pop)
static_assert(sizeof(tagsAgData) == 44 && alignof(tagsAgData) == 2, "tagsAgData is 44 bytes of words");

// Words the device module gives a meaning; the others it carries unchanged.
enum EAgDataWord : int {
    kAgLargestGain = 2,   // largest of the exposure gains 18 to 20 (written by the film scan)
    kAgAnalogGainR = 8,   // analog gain levels x 4096 (written by the film scan)
    kAgAnalogGainG = 9,
    kAgAnalogGainB = 10,
    kAgExposureGainR = 18,  // exposure gains x 4096, read by a final film scan
    kAgExposureGainG = 19,
    kAgExposureGainB = 20,
};
