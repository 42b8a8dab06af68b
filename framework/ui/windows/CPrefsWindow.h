// The driver's preferences window (133): four tab panels showing one preferences record, which
// the window broadcasts with 'APre' when the user confirms with OK; Cancel, Escape, Command-W
// and the close box close it without a word. It holds the preview, colour, folder, lamp-off,
// silent-mode, high-bit and test-scan controls and the end-of-scan sound panel.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/windows/SPrefsData.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/TArray.h"
#include "platform/ui/Navigation.h"

class CSoundSelectionWindow;
class LTabsControl;
struct SConfParam;

class CPrefsWindow : public CLVWindow, public LBroadcaster, public LListener, public CMessageHandler,
                     public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'preW';
    static constexpr ResIDT kWindowID = 133;
    static constexpr SInt16 kWindowKind = 19999;
    static constexpr MessageT msg_ApplyPrefs = 'APre';

    // Panes and their messages.
    static constexpr PaneIDT kTabs = 4000;
    static constexpr PaneIDT kPanels = 4001;
    static constexpr PaneIDT kSoundPanels = 4002;
    static constexpr PaneIDT kOKButton = 'pfOK';
    static constexpr PaneIDT kCancelButton = 'pfCL';
    static constexpr MessageT msg_OK = 900;
    static constexpr MessageT msg_Cancel = 901;
    static constexpr PaneIDT kLampOffGroup = 'vaOf';
    static constexpr PaneIDT kLampOffField = 'OfEd';
    static constexpr PaneIDT kLampOffArrows = 'OfSp';
    static constexpr PaneIDT kSilentMode = 'SiCk';
    static constexpr PaneIDT kTestButton = 'Test';
    static constexpr PaneIDT kFolderPath = 'TmpF';
    static constexpr PaneIDT kFolderButton = 'TmpB';
    static constexpr PaneIDT kSourceProfiles = 'aSou';
    static constexpr PaneIDT kTargetProfiles = 'aTar';
    static constexpr PaneIDT kSourceCaption = 'SouT';
    static constexpr PaneIDT kTargetCaption = 'TarT';
    static constexpr PaneIDT kColorDocument = 'aCoD';
    static constexpr PaneIDT kMonitorProfile = 'aMni';
    static constexpr PaneIDT kAutoTone = 'aATA';
    static constexpr PaneIDT kAutoQuit = 'aAuQ';
    static constexpr PaneIDT kHighBit = 'pBit';
    static constexpr MessageT msg_ColorNormal = 'CSRe';
    static constexpr MessageT msg_ColorMatching = 'CSCS';
    static constexpr MessageT msg_ColorNone = 'NoCl';
    // The radio buttons of each choice, for the values 0, 1 and 2.
    static constexpr PaneIDT kPreviewRadios[3] = {'aPTA', 'aPTC', 'aPTN'};
    static constexpr PaneIDT kColorRadios[3] = {'aCSR', 'aCSC', 'NoCl'};
    static constexpr PaneIDT kCropRadios[3] = {'auTo', 'aCRO', 'aNON'};
    static constexpr PaneIDT kThumbnailRadios[3] = {'BigB', 'MedB', 'SmaB'};
    // The deferred message that builds the profile menus once the colour tab shows matching.
    static constexpr int32_t kBuildProfileMenus = 3000;

    // Tool flags: which controls are enabled.
    static constexpr UInt32 kToolColorNormal = 1u << 0;
    static constexpr UInt32 kToolColorMatching = 1u << 1;
    static constexpr UInt32 kToolProfiles = 1u << 2;
    static constexpr UInt32 kToolColorNone = 1u << 3;
    static constexpr UInt32 kToolAutoTone = 1u << 5;
    static constexpr UInt32 kToolSilentMode = 1u << 6;

    // Lamp-off time: minutes in steps of 4.
    static constexpr SInt32 kLampOffMinimum = 4;
    static constexpr SInt32 kLampOffMaximum = 56;
    static constexpr SInt32 kLampOffStep = 4;
    static constexpr SInt16 kLampOffAlert = -20031;
    static constexpr SInt16 kFolderFullAlert = -20065;
    static constexpr SInt16 kFolderUnusableAlert = -20038;

    // The window's texts.
    static constexpr SInt16 kTabTitleStrings = 17002;
    static constexpr SInt16 kHelpTagStrings = 16107;
    static constexpr SInt16 kPathTextTraits = 16010;

    explicit CPrefsWindow(LStream* inStream);
    ~CPrefsWindow() override;

    // Opens the window as the advanced page's image block does: made under the super commander,
    // the kind set, Command-W attached, the listener added, the record shown, the window shown.
    static CPrefsWindow* Open(LCommander* inSuper, LListener* inListener, const SPrefsData& inPrefs);

    // Shows the record; once, after the window is made and before it is shown.
    void Setup(const SPrefsData& inPrefs);
    const SPrefsData& GetPrefs() const { return mPrefs; }

    // In slot order.
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;
    virtual void LoadDefultPrefsFolder(FSSpec* outFolder);
    virtual void GetAvailableTools(UInt32* outFlags);
    virtual void UpdateControlSelf(UInt32* ioFlags);
    bool GetIgnoreBalloonByPaneID(long inPaneID) override;

    void AttemptClose() override;

    // The lamp-off field checked: false when it holds an allowed time; else true, with the
    // field corrected (and the alert shown where the time was out of range).
    bool OnLampOffEdit();
    // One click of the lamp-off arrows: 1 up, -1 down.
    void OnLampOffSpin(SInt32 inDirection);

    // The temporary folder: 0 when a new file can be made in it, opened for reading and writing
    // and written; else the first error. Nothing of the test is left behind.
    static OSErr CheckFolderAccess(const FSSpec& inFolder);
    const FSSpec& GetTempFolder() const { return mTempFolder; }
    void DrowFullPathName(FSSpec inFolder);
    void OnTempFileSaveButton();
    static Boolean TempFileFilter(AEDesc* inItem, void* inInfo, void* inCallbackUD, NavFilterModes inMode);
    static void NavEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr inParams, void* inCallbackUD);

    // The colour setting and the profile menus.
    void OnColorSetting(UInt32 inSetting, bool inUpdate);
    void CheckColorSync(UInt32 inTab);
    OSErr SetupProfileMenuList(const SCMMProfInfo& inSource, const SCMMProfInfo& inTarget);
    void DoChangeCSMenu(bool inEnable, bool inOwns);
    bool AreProfileMenusBuilt() const { return mProfileMenusBuilt; }
    const TArray<SCMMProfInfo>& GetSourceProfiles() const { return mSourceProfiles; }
    const TArray<SCMMProfInfo>& GetTargetProfiles() const { return mTargetProfiles; }

    CSoundSelectionWindow* GetSoundPanel() const { return mSoundPanel; }

protected:
    void FinishCreateSelf() override;

private:
    void OnConfirmDescriptor(SConfParam* ioParam);
    void SetPrefsTarget(UInt32 inTab);
    void OnClosePrefsWindow(bool inOK);
    void OnTestScanner();
    void GatherPrefs();
    void GatherProfiles();
    // The panel count of the tab panels (4).
    UInt32 PanelCount();
    void ShowRadios(const PaneIDT (&inRadios)[3], UInt32 inValue);
    // The lamp-off field's number (text that is no number reads 0), and a time written into it.
    SInt32 LampOffFieldValue();
    void SetLampOffField(SInt32 inMinutes);
    void RefuseLampOff(SInt32 inCorrected);
    void ShowPath(PaneIDT inPane, const FSSpec& inItem, SInt16 inMargin, bool inIsFolder);

    SPrefsData mPrefs{};
    UInt32 mCloseFlags = 0;
    CBalloon* mBalloon = nullptr;
    FSSpec mTempFolder{};
    LTabsControl* mTabs = nullptr;
    bool mProfileMenusBuilt = false;
    SInt16 mSavedSourceItem = 0;
    SInt16 mSavedTargetItem = 0;
    TArray<SCMMProfInfo> mSourceProfiles;
    TArray<SCMMProfInfo> mTargetProfiles;
    CSoundSelectionWindow* mSoundPanel = nullptr;
};
