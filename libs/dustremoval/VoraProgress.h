// Weighted progress over the stages and bands of one call.
#pragma once

#include "libs/dustremoval/VoraParam.h"

namespace quenby {

// The callback the stages receive: CallBackFnc when the caller gave one, else none.
using StageCallback = unsigned char (*)(unsigned char percent);

void Calc_CallWeight(const tagCORRECT_PARAM* param);
unsigned char CallBackFnc(unsigned char percent);

// A stage that reports progress counts itself when it ends (only with a callback).
inline void CountStage(StageCallback callback)
{
    if (callback)
        ++gwCalNo;
}

// The stage's call: 0 without a callback.
inline unsigned char Report(StageCallback callback, unsigned int percent)
{
    return callback ? callback((unsigned char)percent) : 0;
}

}  // namespace quenby
