// The image object: one scanned or previewed image with its raw data, its processing settings
// and its display. Until the image object is built this declares the least the source
// controller calls: the image cache of an enabled source and the device name of parameter
// lookups.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"
#include "platform/quickdraw/QDTypes.h"

struct SCMMProfInfo;

class CImage {
public:
    virtual ~CImage();

    Rect GetBounds() const;
    SInt32 GetHeight() const;
    // The user's selection, empty when none.
    TRect<double> GetSelectInfo() const;

    // Processing settings; refresh redraws at once.
    void ConvertColor(EColorMode mode, bool refresh);
    void MirrorImage(bool mirror, bool refresh, SInt32* done);
    void NegaPosiImage(bool invert, bool refresh);
    void SetThreshold(UInt32 threshold, bool refresh);
    void SetColorSetting(SInt32 setting, bool refresh, const SCMMProfInfo* input, const SCMMProfInfo* output);
    void SetUnsharp(bool unsharp, bool refresh);
    void DisableRefresh();

    // Makes the folder the image cache folder, resets the cache-file counter and allocates the
    // shared gamma buffers.
    static void InitializeImageCache(SInt16 volume, SInt32 directory);
    // Frees the shared gamma buffers and deletes the cache files.
    static void ReleaseImageCache();
    // The 16-character product id every image uses for its parameter lookups.
    static void SetDeviceName(char* name);
};
