// The tone section as the tone windows' tests see it: it records every recomputation the
// windows ask for (with whether the target image's refresh was held at that moment and what
// the caller wants to note then), answers a target image the test chooses, and pushes records,
// resets and modes into the windows the way the tone section and the main window do.
#pragma once

#include "framework/ui/pages/CAdvTone.h"

#include <cstdint>
#include <functional>
#include <vector>

class CImage;

namespace tonetests {

struct SRecomputation {
    bool refresh;
    int32_t targetRefreshHold;  // the target image's refresh lock count during the call
};

struct ToneSectionLog {
    std::vector<SRecomputation> recomputations;
    CImage* targetImage = nullptr;
    // Runs inside every recomputation, as the tone section reads the windows' fields there.
    std::function<void()> onRecompute;
    void Clear() { recomputations.clear(); }
};

// The log of the one test running.
ToneSectionLog& ToneSection();

// As the tone section sends them to every handler.
void SendToneInfo(const SToneInfo& inInfo, bool inTakeChannels);
void SendToneMessage(int32_t inMessage, uintptr_t inParam1 = 0, uintptr_t inParam2 = 0);

// The default record (version 16, colour; brightness and contrast 128, gamma 1.8 / 1.0).
SToneInfo DefaultToneInfo();

}  // namespace tonetests
