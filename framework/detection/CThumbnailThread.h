// The film-frame thumbnail thread: a cooperative thread, made suspended, that finds the frames
// on a film preview and makes a thumbnail image of each, telling its listener (the scanning
// window) by broadcasts. The film frames it keeps are SCapsResult records.
#pragma once

#include "framework/engine/CThread.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LBroadcaster.h"

// One film frame kept by a pass.
struct SCapsResult {
    TRect<UInt32> rect;  // the frame in preview pixels, clipped to the preview
    UInt8 negative = 0;  // 1 negative film, 0 positive
    SInt32 rotation = 0; // the rotation the thumbnail gets
    UInt32 baseRed = 0;  // the film base colour of the frame
    UInt32 baseGreen = 0;
    UInt32 baseBlue = 0;
};

class CThumbnailThread : public CThread, public LBroadcaster {
public:
    // Every creator passes options 5 (made suspended, created when needed) and 0x20000 bytes.
    CThumbnailThread(UInt32 inOptions, UInt32 inStackSize);
    ~CThumbnailThread() override;

protected:
    void* Run() override;
};
