#pragma once
// The automatic-gradation record that the framework exchanges with the device module, as the
// device module defines it, and the words the gradation library reads or writes.

#include "devicemodule/api/tagsAgData.h"

inline constexpr double kAgGainOne = 4096.0;  // 1.0 in the record's fixed point

// Word indexes the gradation library reads or writes.
enum EAgWord : int {
    kAgWordFloor = 0,        // read: lower bound of word 2
    kAgWordGainLimit = 1,    // read: upper limit of the digital gain
    kAgWordLargestGain = kAgLargestGain,  // written: the largest digital gain, at least word 0
    kAgWordFrontEndR = kAgAnalogGainR,    // read and written: analog front-end gains R, G, B
    kAgWordFrontEndG = kAgAnalogGainG,
    kAgWordFrontEndB = kAgAnalogGainB,
    kAgWordDigitalR = kAgExposureGainR,   // read and written: digital gains R, G, B
    kAgWordDigitalG = kAgExposureGainG,
    kAgWordDigitalB = kAgExposureGainB,
};
