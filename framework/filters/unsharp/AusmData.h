// The loaded parameters of one job: the pre-filter's, the unsharp mask's and the stamp of the
// product entry they came from. Kept in memory only.
#pragma once

#include "platform/core/MacTypes.h"

namespace ausm {

constexpr int kWeightEntries = 766;     // three channel differences of at most 255
constexpr int kDosageEntries = 6121;    // eight cells of three channel differences

struct tagCURVE_POINT {
    double x;   // normalised difference 0..1
    double y;   // weight 0..1
};

struct tagSEEP_DATA {
    UInt32 onFlag;
    double radius;
    UInt32 seepIndex;
    tagCURVE_POINT curve[5];
    UInt8 weight[kWeightEntries];       // 0..100
};

struct tagAUSM_CHANNEL_SET {
    UInt32 smoothAmount;
    double lowLevel;
    UInt32 middleAmount;
    double midLevel;
    UInt32 sharpenAmount;
    double highLevel;
    SInt32 dosage[kDosageEntries];      // percent, -smoothAmount..+sharpenAmount
};

struct tagAUSM_DATA {
    UInt32 onFlag;
    double radius;
    UInt32 variant;
    tagAUSM_CHANNEL_SET set[3];
};

struct tagSEEP_AUSM_DATA {
    tagSEEP_DATA seep;
    tagAUSM_DATA ausm;
    UInt32 timeStamp;
};

} // namespace ausm
