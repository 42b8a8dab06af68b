#pragma once
// The automatic-gradation record that the framework exchanges with the device module.
// Only what the gradation library needs is here; the device module defines the record in full.

#include <cstdint>

// 22 unsigned 16-bit words in host byte order. Gains are fixed point with 12 fraction bits.
struct tagsAgData {
    uint16_t words[22];
};
static_assert(sizeof(tagsAgData) == 44, "tagsAgData is 44 bytes");

inline constexpr double kAgGainOne = 4096.0;  // 1.0 in the record's fixed point

// Word indexes the gradation library reads or writes.
enum EAgWord : int {
    kAgWordFloor = 0,        // read: lower bound of word 2
    kAgWordGainLimit = 1,    // read: upper limit of the digital gain
    kAgWordLargestGain = 2,  // written: the largest digital gain, at least word 0
    kAgWordFrontEndR = 8,    // read and written: analog front-end gains R, G, B
    kAgWordFrontEndG = 9,
    kAgWordFrontEndB = 10,
    kAgWordDigitalR = 18,    // read and written: digital gains R, G, B
    kAgWordDigitalG = 19,
    kAgWordDigitalB = 20,
};
