// The main section of the advanced page: image source, resolution, units and scale, crop
// geometry, output size and purpose. It keeps its settings in the capability store and in the
// images, and answers the window's start-up and crop messages.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/engine/CRefCount.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LListener.h"

class CPageAdvanced;

class CAdvMain : public LListener, public CMessageHandler {
public:
    explicit CAdvMain(CPageAdvanced* inPage);
    ~CAdvMain() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;

    // The section's settings applied to its controls at start-up.
    void InitializeSetting();
    // Which unit-dependent texts are redrawn (a mask with the high byte 0xFF) or the units reset.
    void SetUnitsFlag(UInt32 inFlags);
    void ResetSavedCrop();
    // The crop of the preview view changed (null: no crop).
    void OnCropChanged(const TRect<double>* inCrop);
    // The keep-proportions icon of the section for the flag.
    void SettingKeepProIcon(unsigned char inKeep);
    // The automatic gradation of film back to its start.
    void ResetAGSetting(unsigned char inApply, unsigned char inRefresh);

    // The counters of the window's guards: live preview held, crop calculation and crop-size
    // drawing ignored.
    CRefCount& LivePreviewLock() { return mLivePreviewLock; }
    CRefCount& CalcCropLock() { return mCalcCropLock; }
    CRefCount& DrawCropSizeLock() { return mDrawCropSizeLock; }

protected:
    CRefCount mLivePreviewLock;
    CRefCount mCalcCropLock;
    CRefCount mDrawCropSizeLock;
};
