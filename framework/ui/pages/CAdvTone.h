// The tone section of the advanced page: the hub between the six floating tone windows and the
// images. It reads the windows' settings whenever it rebuilds the tone curves and drives the
// windows by numbered messages (resets, records, histograms).
//
// Declared here as far as the tone windows call it; the tone section's own issue builds the
// rest (until then framework/ui/windows/AdvToneSeam.cpp stands in, weak, for these calls).
#pragma once

#include "framework/ui/pages/SToneInfo.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LListener.h"
#include "platform/ui/Navigation.h"

#include <cstdint>

class CImage;
class CImageView;
class CPageAdvanced;
enum EViewState : int32_t;  // framework/ui/main/CImageView.h

class CAdvTone : public LListener {
public:
    explicit CAdvTone(CPageAdvanced* inPage);
    ~CAdvTone() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    // Unless recalculation is suspended: gathers the windows' settings into the curves and the
    // tone record of the target image; with refresh, refreshes the preview and asks for new
    // histograms; in every case hands the after-adjustment window the new parameters.
    void OnCalcToneCurve(bool inRefresh);

    // The image the settings apply to (the stored one, else the stored view's, else the main
    // window's current image) and its view; either pointer may be null. Answers the image.
    CImage* GetTargetImage(CImage** outImage, CImageView** outView);
    // Stores the image and the view the settings apply to (either may be null).
    void SetTargetImage(CImage* inImage, CImageView* inView);
    // The main window's current image view.
    CImageView* GetTargetImageView();

    // The preview's tool (crop, move, zoom, the four eyedroppers), set on every image view
    // together with the toolbar's buttons.
    EViewState GetViewState();
    void SetViewState(EViewState inState);

    // The three main and the three secondary 65536-entry curves; a null curve is the identity.
    void GetToneCurve16(UInt16** r, UInt16** g, UInt16** b, UInt16** r2, UInt16** g2, UInt16** b2);
    // The gamma window's four gammas (master, red, green, blue).
    void GetMonitorGamma(double outGamma[4]);
    // The histograms recalculated (now, or when the queue allows).
    void UpdateHistogram(unsigned char inNow);
    // Every tone setting back to its default.
    void ToneAllReset();
    // Every tone setting of the target back to its default.
    void OnAllReset();
    // The automatic tone switched off on the target.
    void OnAutoToneReset();
    // True while the automatic tone is held off.
    bool AutoToneDisabled() const;
    // The automatic tone run on the target image.
    void OnAutoTone();
    // The area the automatic tone analyses on the view.
    TRect<double> GetStadRect(CImageView* inView);

    // ---- The tone record and tone files (AdvToneFile.cpp).
    // The default record: neutral windows, gamma 1.8 in the master channel, of the colour
    // mode's kind.
    static void GetDefaultToneInfo(SToneInfo& outInfo);
    // The record gathered from the tone windows (a window that is missing gives its defaults).
    void GetToneInfo(SToneInfo& outInfo);
    // The record pushed into the windows; false (nothing changed) for a record of another
    // version or kind. With restoreChannels the windows take their channels too; unless noCalc,
    // the curves are calculated again.
    bool SetToneInfo(const SToneInfo& inInfo, unsigned char inNoCalc, unsigned char inRestoreChannels);
    // The record between host order and the order of its files (the same swap both ways).
    static void GetToneInfoSwapHostToBig(SToneInfo* ioInfo);
    static void SetToneInfoSwapBigToHost(SToneInfo* ioInfo);
    // The 'ToSa' and 'ToLo' buttons: a tone file saved, or loaded into the windows.
    void OnToneSaveButton();
    void OnToneLoadButton();
    // The open dialog's filter: folders, and files of the wanted type or extension.
    static Boolean ToneFileFilter(AEDesc* inItem, void* inInfo, void* inUserData, NavFilterModes inFilterMode);
    // The save dialog's callback: typing replaces the name before its extension.
    static void ToneSaveEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr inParams, void* inUserData);
    // The last tone file loaded or saved (an empty name: none).
    const FSSpec& GetLastAccSpec() const { return mLastAccSpec; }
    void SetLastAccSpec(const FSSpec& inSpec) { mLastAccSpec = inSpec; }

    // The wanted file type and extension of the open dialog's filter.
    static OSType sSupportFileType;
    static const char* sSupportFileExtension;

private:
    FSSpec mLastAccSpec{};
};

// For its scope the tone section works on the image and view given; the target before comes
// back at its end. Null section: nothing.
class StTargetImage {
public:
    StTargetImage(CAdvTone* inTone, CImage* inImage, CImageView* inView);
    ~StTargetImage();
    StTargetImage(const StTargetImage&) = delete;
    StTargetImage& operator=(const StTargetImage&) = delete;

private:
    CAdvTone* mTone;
    CImage* mImage = nullptr;
    CImageView* mView = nullptr;
};

// For its scope the automatic tone of the section is held off (it answers AutoToneDisabled);
// null section: nothing.
class StDisableAutoTone {
public:
    explicit StDisableAutoTone(CAdvTone* inTone);
    ~StDisableAutoTone();
    StDisableAutoTone(const StDisableAutoTone&) = delete;
    StDisableAutoTone& operator=(const StDisableAutoTone&) = delete;

private:
    CAdvTone* mTone;
};
