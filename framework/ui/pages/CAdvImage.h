// The image-correction section of the advanced page: it listens to the page's correction
// controls, writes the chosen settings into the capability store and applies those that act
// on the preview to the window's images. The simple page drives the descreen and unsharp-mask
// switches through it too. The calibration runs in a thread of its own.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/LListener.h"

class CPageAdvanced;

class CAdvImage : public LListener, public CMessageHandler, public CInfoProvider {
public:
    explicit CAdvImage(CPageAdvanced* inPage);
    ~CAdvImage() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;
    // The information window's rows of the image corrections and the colour settings.
    bool GetInfo(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide, long* outDim,
                 long* outTextFlags) override;

    // Positions in the on/off list (1 on, 2 off).
    void OnFilterDescreen(long inIndex, unsigned char inWarn);
    void OnFilterUnSharp(long inIndex, unsigned char inWarn, unsigned char inRefresh);
    // Positions in the correction lists: dust removal, faded-colour restoration, gradation,
    // back-light correction.
    void OnRemoveDust(long inIndex, unsigned char inRefresh);
    void OnDeroD(long inIndex, unsigned char inRefresh);
    void OnVuvuR(long inIndex, unsigned char inRefresh);
    void OnBackLight(long inIndex, unsigned char inRefresh);
    // The film unit's automatic gain: its saved data kept or dropped, and switched.
    void OnSaveAGData(unsigned char inSave, unsigned char inRefresh);
    void OnAutoGain(long inValue, void* inImage, unsigned char inRefresh, unsigned char inPost);

    // Whether the calibration thread still runs (the main window's idle task polls it).
    static bool IsCalibrating();
    // Ends the calibration: closes its dialog and frees its thread.
    static void EndCalibration();
};
