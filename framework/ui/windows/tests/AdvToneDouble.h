// The tone section as the tone windows' tests see it: it records every recomputation the
// windows ask for (with whether the target image's refresh was held at that moment and what
// the caller wants to note then), answers a target image and view the test chooses, keeps the
// preview's tool (set on the target view as well), and pushes records, resets and modes into
// the windows the way the tone section and the main window do.
#pragma once

#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"

#include <cstdint>
#include <functional>
#include <vector>

class CImage;
class CImageView;

namespace tonetests {

struct SRecomputation {
    bool refresh;
    int32_t targetRefreshHold;  // the target image's refresh lock count during the call
};

struct ToneSectionLog {
    std::vector<SRecomputation> recomputations;
    CImage* targetImage = nullptr;
    CImageView* targetView = nullptr;
    EViewState viewState = kViewCrop;
    // The views the windows made the target (SetTargetImage), in order.
    std::vector<CImageView*> viewsTargeted;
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
