// What the preferences window's tests share: the driver's classes and resources, the source
// controller with a scanner whose hardware test answers as told, the deferred message sender,
// a listener that keeps the record each 'APre' carried, and the window opened as the advanced
// page opens it.
#pragma once

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/twain/CIop.h"
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CPrefsWindow.h"
#include "framework/ui/windows/CSoundSelectionWindow.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LMenuController.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/powerplant/tests/PaneTestSupport.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/UITestDriver.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace prefstest {

inline const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// A scanner whose hardware test answers the status it is given.
class TestScanner : public CScanner {
public:
    SInt16 status = 0;
    int tests = 0;
    SInt16 DoTestScanner() override
    {
        ++tests;
        return status;
    }
    // Nothing here scans.
    void SetFilmScanArea(TRect<UInt32>&) override {}
    void ResetStartTrest() override {}
    void MakeTPUParam(tagTPUParameter&) override {}
    void MakeMaskParam(unsigned short*) override {}
    void MakeScanParam(SCANPARAMETER&) override {}
    void GetDoCalibPram(ECalibMode, unsigned short*, unsigned short*, unsigned short*, SInt32) override {}
    SInt16 BasicScan(unsigned char) override { return paramErr; }
};

// The source controller, as far as the windows ask it.
class TestController : public CIop {
public:
    explicit TestController(CScanner* inScanner) : CIop(nullptr)
    {
        m_scanner = inScanner;
        SetRegisterClass();
    }
    ~TestController() override { m_scanner = nullptr; }
    bool IsDsEvent(EventRecord*) override { return false; }
    void ProcessNextEvent(EventRecord*) override {}
};

// Keeps every record the window broadcast.
class PrefsRecorder : public LListener {
public:
    std::vector<SPrefsData> applied;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == CPrefsWindow::msg_ApplyPrefs && ioParam)
            applied.push_back(*static_cast<SPrefsData*>(ioParam));
    }
};

inline std::string Text(const unsigned char* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

inline FSSpec SpecOf(const std::filesystem::path& path)
{
    FSRef ref;
    FSSpec spec{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr) << path;
    return spec;
}

// A folder as a chooser's reply names it: its volume, its own id and no name.
inline FSSpec FolderItself(const std::filesystem::path& path)
{
    const FSSpec spec = SpecOf(path);
    FSRef ref;
    FSCatalogInfo info{};
    FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr);
    FSSpec itself{};
    itself.vRefNum = spec.vRefNum;
    itself.parID = SInt32(info.nodeID);
    return itself;
}

// A record as the advanced page's image block fills it for a colour flatbed scan with every
// option of the device.
inline SPrefsData ColourRecord()
{
    SPrefsData prefs{};
    prefs.colorMode = 3;  // 24-bit colour
    prefs.previewType = 1;
    prefs.previewCropType = 0;
    prefs.lampOffCount = 16;
    prefs.hasLampOffTimer = 1;
    prefs.hasHighBitOption = 1;
    prefs.hasSilentMode = 1;
    prefs.thumbnailSize = 1;
    return prefs;
}

class PrefsWindowTest : public panetests::PaneTest {
protected:
    testsupport::TempRoot root;
    TestScanner scanner;
    std::unique_ptr<TestController> controller;
    LEventDispatcher dispatcher;
    CMessageSender* sender = nullptr;
    PrefsRecorder recorder;
    CPrefsWindow* window = nullptr;
    WindowRef macWindow = nullptr;

    void SetUp() override
    {
        panetests::PaneTest::SetUp();
        alerts_test::Reset();
        navtest::Reset();
        UControlRegistry::RegisterAMClasses();
        controller = std::make_unique<TestController>(&scanner);
        controller->AddAttachment(new CLVEditConfirmAttachment(msg_Event, true));
        LCommander::SetDefaultCommander(controller.get());
        sender = new CMessageSender;  // the controller deletes it
        CLVWindow::Initialize();
    }
    void TearDown() override
    {
        panetests::PaneTest::TearDown();  // the windows go first
        controller.reset();
        URegistrar::DisposeClassTable();
        alerts_test::Reset();
        navtest::Reset();
    }

    CPrefsWindow* Open(const SPrefsData& inPrefs)
    {
        window = CPrefsWindow::Open(controller.get(), &recorder, inPrefs);
        macWindow = window ? window->GetMacWindow() : nullptr;
        return window;
    }
    // Whether the window is still open (the close deletes it).
    bool IsOpen() const
    {
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (macWindow && w == macWindow)
                return true;
        return false;
    }
    void Click(PaneIDT inButton)
    {
        auto* control = dynamic_cast<LControl*>(window->FindPaneByID(inButton));
        ASSERT_NE(control, nullptr);
        control->SimulateHotSpotClick(kControlButtonPart);
    }
    void ChooseTab(SInt32 inTab)
    {
        auto* tabs = dynamic_cast<LTabsControl*>(window->FindPaneByID(CPrefsWindow::kTabs));
        ASSERT_NE(tabs, nullptr);
        tabs->SetValue(inTab);
    }
    void SetText(PaneIDT inID, const std::string& inText)
    {
        Str255 text{};
        text[0] = UInt8(inText.size());
        std::memcpy(text + 1, inText.data(), inText.size());
        window->FindPaneByID(inID)->SetDescriptor(text);
    }
    std::string GetText(PaneIDT inID)
    {
        Str255 text{};
        window->FindPaneByID(inID)->GetDescriptor(text);
        return Text(text);
    }
    SInt32 Value(PaneIDT inID) { return UUI::GetValue(window, inID); }
    bool Enabled(PaneIDT inID) { return UUI::IsEnabled(window, inID); }
    // Alerts of the lamp-off time shown since the last look.
    size_t LampOffAlerts()
    {
        Str255 text{};
        ShowMessage(CPrefsWindow::kLampOffAlert, text, true);
        size_t n = 0;
        for (const auto& alert : alerts_test::Shown())
            n += alert.message == Text(text);
        return n;
    }
    static EventRecord Key(char inChar, EventModifiers inModifiers = 0)
    {
        EventRecord e{};
        e.what = keyDown;
        e.message = UInt32(UInt8(inChar));
        e.modifiers = inModifiers;
        return e;
    }
    // Hands every waiting event to the dispatcher, as the host's loop does.
    void DispatchWaiting()
    {
        EventRecord e{};
        for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what != nullEvent)
                dispatcher.DispatchEvent(e);
    }
    // The window as the screen shows it, into the build folder.
    void Screenshot(LWindow* inWindow, const std::string& inName)
    {
        DispatchWaiting();
        uitest::CompositeScreen();
        ASSERT_EQ(uitest::WriteWindowPNG(inWindow->GetMacWindow(), panetests::BuildPath(inName)), noErr);
    }
    // Delivers the deferred messages waiting.
    void DeliverMessages()
    {
        for (int i = 0; i < 100 && sender->GetMsgQCount() > 0; ++i)
            sender->DispatchMessage();
    }
};

} // namespace prefstest
