// The multi-photo wizard (window 201, class 'mulW'): the user sets up scanning several photos
// at once (several prints on the glass, or film): the image source with its colour mode or
// film type in one pop-up, a scan resolution among three (glass) or two (film) choices,
// descreening, and Start or Cancel. The choices go straight into the capability store; Start
// hides the wizard and sends the command 'MlSn' up its commander chain (the multi-scan mode runs
// the scan). The wizard reports to the scanning window by broadcasting 'MlWi'.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"

class CBalloon;
class CScanner;

// What 'MlWi' carries: exit when the user cancelled the wizard; apply only while it reports a
// new image source, with the three values of that source.
struct SMultiWizardResult {
    UInt8 exit;
    UInt8 apply;
    UInt32 imageSource;  // 0 the glass, 1 film
    UInt32 filmType;
    UInt32 colorMode;
};

class CMultiWizardWindow : public CLVWindow, public LBroadcaster, public LListener, public CMessageHandler {
public:
    static constexpr ClassIDT class_ID = 'mulW';
    static constexpr ResIDT kWindowID = 201;
    static constexpr MessageT kMsgWizard = 'MlWi';
    static constexpr int32_t kMsgStartScan = 3101;
    static constexpr int32_t kMsgScanEnded = 3106;

    explicit CMultiWizardWindow(LStream* inStream);
    ~CMultiWizardWindow() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    // Called once by the creator before showing.
    void InitializeSetting();
    void OnMultiImageSource(long inItem, bool inApply);
    void OnMultiResolution(MessageT inChoice);
    void OnMultiDescreen(long inOn);
    void OnMultiStart();
    void OnMultiExit();
    void DoReflectOnUI();

    const SMultiWizardResult& GetResult() const { return mResult; }

protected:
    void FinishCreateSelf() override;

private:
    bool IsFilmSource() const { return mResult.imageSource == 1; }
    // Clicks a button as the user would (hot spot 10), so it shows it and broadcasts.
    void ClickButton(PaneIDT inButton);

    CScanner* mScanner = nullptr;
    CBalloon* mBalloonHelp = nullptr;
    SMultiWizardResult mResult{};
    bool mFilmOffered = false;
};
