// The preferences window: a record shown and broadcast as the user confirms it, the lamp-off
// time typed and stepped, the ways to close without a word, the controls each colour mode and
// device allows, the tabs.
#include "PrefsWindowFixture.h"

#include "platform/powerplant/LPeriodical.h"

#include <functional>

using namespace prefstest;

// Values out of range are shown as the defaults, and broadcast so when confirmed.
TEST_F(PrefsWindowTest, ARecordOutOfRangeIsShownAndBroadcastAsItsDefaults)
{
    SPrefsData prefs = ColourRecord();
    prefs.previewType = 7;
    prefs.colorSetting = 5;
    prefs.previewCropType = 9;
    prefs.thumbnailSize = 3;
    Open(prefs);
    EXPECT_EQ(Value('aPTC'), 1);
    EXPECT_EQ(Value('aCSR'), 1);
    EXPECT_EQ(Value('auTo'), 1);
    EXPECT_EQ(Value('MedB'), 1);
    Screenshot(window, "prefs_window_preview.png");

    Click(CPrefsWindow::kOKButton);
    EXPECT_FALSE(IsOpen());
    ASSERT_EQ(recorder.applied.size(), 1u);
    const SPrefsData& sent = recorder.applied[0];
    EXPECT_EQ(sent.previewType, 1u);
    EXPECT_EQ(sent.colorSetting, 0u);
    EXPECT_EQ(sent.previewCropType, 0u);
    EXPECT_EQ(sent.thumbnailSize, 1u);
    EXPECT_EQ(sent.closeResult, kPrefsConfirmed);
}

// The choices the user makes reach the record.
TEST_F(PrefsWindowTest, TheUsersChoicesAreBroadcast)
{
    Open(ColourRecord());
    UUI::SetValue(window, 'aPTN', 1);
    UUI::SetValue(window, 'aNON', 1);
    UUI::SetValue(window, 'SmaB', 1);
    UUI::SetValue(window, 'aATA', 1);
    UUI::SetValue(window, 'aAuQ', 1);
    UUI::SetValue(window, 'pBit', 1);
    UUI::SetValue(window, 'SiCk', 1);
    SetText(CPrefsWindow::kLampOffField, "24");
    Click(CPrefsWindow::kOKButton);
    ASSERT_EQ(recorder.applied.size(), 1u);
    const SPrefsData& sent = recorder.applied[0];
    EXPECT_EQ(sent.previewType, 2u);
    EXPECT_EQ(sent.previewCropType, 2u);
    EXPECT_EQ(sent.thumbnailSize, 2u);
    EXPECT_EQ(sent.autoToneAdjustment, 1);
    EXPECT_EQ(sent.autoQuit, 1);
    EXPECT_EQ(sent.applyHighBit, 1);
    EXPECT_EQ(sent.silentMode, 1);
    EXPECT_EQ(sent.lampOffCount, 24u);
}

// A typed lamp-off time is checked at OK: a time off the step is corrected and the window
// stays open without an alert; one out of range is corrected with the alert.
TEST_F(PrefsWindowTest, TheTypedLampOffTimeIsCheckedAtOK)
{
    struct Case {
        const char* typed;
        const char* shown;
        bool alert;
    } cases[] = {{"10", "8", false}, {"3", "4", true}, {"", "4", true}, {"ab", "4", true}, {"57", "56", true},
                 {"-8", "4", true}, {"99999999999", "56", true}};
    for (const Case& c : cases) {
        alerts_test::Reset();
        recorder.applied.clear();
        Open(ColourRecord());
        SetText(CPrefsWindow::kLampOffField, c.typed);
        Click(CPrefsWindow::kOKButton);
        EXPECT_TRUE(IsOpen()) << c.typed;
        EXPECT_EQ(GetText(CPrefsWindow::kLampOffField), c.shown) << c.typed;
        EXPECT_EQ(LampOffAlerts(), c.alert ? 1u : 0u) << c.typed;
        EXPECT_TRUE(recorder.applied.empty()) << c.typed;
        // The corrected time is taken by the next OK.
        Click(CPrefsWindow::kOKButton);
        EXPECT_FALSE(IsOpen()) << c.typed;
        ASSERT_EQ(recorder.applied.size(), 1u) << c.typed;
        EXPECT_EQ(std::to_string(recorder.applied[0].lampOffCount), c.shown) << c.typed;
    }
}

// The arrows step by 4 within 4 to 56; a time out of range comes back into range silently
// when the click points toward the range, with the alert when it points away.
TEST_F(PrefsWindowTest, TheLampOffArrowsStepWithinTheRange)
{
    struct Case {
        const char* start;
        SInt32 direction;
        const char* result;
        bool alert;
    } cases[] = {{"56", 1, "56", false}, {"4", -1, "4", false}, {"10", 1, "12", false}, {"10", -1, "8", false},
                 {"60", -1, "56", false}, {"60", 1, "56", true}, {"2", 1, "4", false}, {"2", -1, "4", true},
                 {"12", 1, "16", false}, {"12", -1, "8", false}};
    Open(ColourRecord());
    for (const Case& c : cases) {
        alerts_test::Reset();
        SetText(CPrefsWindow::kLampOffField, c.start);
        SInt32 direction = c.direction;
        window->ListenToMessage(CPrefsWindow::kLampOffArrows, &direction);
        EXPECT_EQ(GetText(CPrefsWindow::kLampOffField), c.result) << c.start << " " << c.direction;
        EXPECT_EQ(LampOffAlerts(), c.alert ? 1u : 0u) << c.start << " " << c.direction;
        EXPECT_EQ(Value(CPrefsWindow::kLampOffArrows), 0) << "every click arrives as 1 or -1";
    }
}

// Cancel, Escape, Command-period, Command-W and the close box close the window and say nothing.
TEST_F(PrefsWindowTest, ClosingWithoutOKBroadcastsNothing)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Cancel", [&] { Click(CPrefsWindow::kCancelButton); }},
        {"Escape", [&] { window->ProcessKeyPress(Key(char_Escape)); }},
        {"Command-period", [&] { window->ProcessKeyPress(Key('.', cmdKey)); }},
        {"Command-W", [&] {
             window->ProcessKeyPress(Key('w', cmdKey));
             EventRecord idle{};
             LPeriodical::DevoteTimeToRepeaters(idle);  // the close waits for the next pass
         }},
        {"close box", [&] { window->ProcessCommand(cmd_Close); }},
    };
    for (const auto& way : ways) {
        Open(ColourRecord());
        UUI::SetValue(window, 'aAuQ', 1);
        way.second();
        EXPECT_FALSE(IsOpen()) << way.first;
        if (IsOpen())
            window->ProcessCommand(cmd_Close);
    }
    EXPECT_TRUE(recorder.applied.empty());
    // Return is OK.
    Open(ColourRecord());
    window->ProcessKeyPress(Key(char_Return));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(recorder.applied.size(), 1u);
}

// Which controls each colour mode, colour setting and film zoom allow.
TEST_F(PrefsWindowTest, TheColourControlsFollowTheColourMode)
{
    struct Case {
        const char* name;
        UInt32 colorMode, colorSetting;
        UInt8 filmZoom;
        bool normal, matching, none, profiles, autoTone;
    } cases[] = {
        {"colour", 3, 0, 0, true, true, true, false, true},
        {"colour, matching", 3, 1, 0, true, true, true, true, false},
        {"colour, none", 3, 2, 0, true, true, true, false, false},
        {"black and white", 0, 0, 0, true, false, false, false, false},
        {"grey", 1, 0, 0, true, false, true, false, true},
        {"grey, matching kept from before", 2, 1, 0, true, false, true, false, false},
        {"film zoomed in", 3, 1, 1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SPrefsData prefs = ColourRecord();
        prefs.colorMode = c.colorMode;
        prefs.colorSetting = c.colorSetting;
        prefs.filmZoom = c.filmZoom;
        Open(prefs);
        EXPECT_EQ(Enabled('aCSR'), c.normal) << c.name;
        EXPECT_EQ(Enabled('aCSC'), c.matching) << c.name;
        EXPECT_EQ(Enabled('NoCl'), c.none) << c.name;
        EXPECT_EQ(Enabled('SouT'), c.profiles) << c.name;
        EXPECT_EQ(Enabled('TarT'), c.profiles) << c.name;
        EXPECT_EQ(Enabled('aMni'), c.profiles) << c.name;
        EXPECT_EQ(Enabled('aATA'), c.autoTone) << c.name;
        window->ProcessCommand(cmd_Close);
    }
}

// The device's options decide the lamp-off group, the colour-document box, the high-bit box
// and the silent mode; what the window cannot change goes back as it came.
TEST_F(PrefsWindowTest, TheDevicesOptionsDecideWhatCanBeChanged)
{
    SPrefsData without = ColourRecord();
    without.hasLampOffTimer = 0;
    without.hasHighBitOption = 0;
    without.hasSilentMode = 0;
    without.silentMode = 1;
    without.applyHighBit = 1;
    without.lampOffCount = 20;
    Open(without);
    EXPECT_FALSE(Enabled(CPrefsWindow::kLampOffGroup));
    EXPECT_TRUE(Enabled('aCoD'));
    EXPECT_FALSE(Enabled('pBit'));
    EXPECT_FALSE(Enabled('SiCk'));
    EXPECT_EQ(Value('SiCk'), 0);
    UUI::SetValue(window, 'aCoD', 1);
    SetText(CPrefsWindow::kLampOffField, "not a time");  // no one's input: not checked
    Click(CPrefsWindow::kOKButton);
    EXPECT_TRUE(alerts_test::Shown().empty());
    ASSERT_EQ(recorder.applied.size(), 1u);
    EXPECT_EQ(recorder.applied[0].lampOffCount, 20u);
    EXPECT_EQ(recorder.applied[0].colorDocument, 1);
    EXPECT_EQ(recorder.applied[0].silentMode, 0);

    SPrefsData with = ColourRecord();
    with.colorDocument = 1;
    with.silentMode = 5;
    Open(with);
    EXPECT_TRUE(Enabled(CPrefsWindow::kLampOffGroup));
    EXPECT_EQ(GetText(CPrefsWindow::kLampOffField), "16");
    EXPECT_FALSE(Enabled('aCoD'));
    EXPECT_EQ(Value('aCoD'), 0);
    EXPECT_EQ(Value('SiCk'), 1);
    Click(CPrefsWindow::kOKButton);
    ASSERT_EQ(recorder.applied.size(), 2u);
    EXPECT_EQ(recorder.applied[1].colorDocument, 1);
    EXPECT_EQ(recorder.applied[1].silentMode, 1);
}

// The last tab puts the keyboard focus into the lamp-off time.
TEST_F(PrefsWindowTest, TheLastTabFocusesTheLampOffTime)
{
    Open(ColourRecord());
    auto* panels = dynamic_cast<LMultiPanelView*>(window->FindPaneByID(CPrefsWindow::kPanels));
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->GetPanelCount(), 4u);
    EXPECT_EQ(panels->GetCurrentIndex(), 1);
    ChooseTab(4);
    EXPECT_EQ(panels->GetCurrentIndex(), 4);
    ASSERT_NE(LCommander::GetTarget(), nullptr);
    EXPECT_EQ(dynamic_cast<LPane*>(LCommander::GetTarget()), window->FindPaneByID(CPrefsWindow::kLampOffField));
    Screenshot(window, "prefs_window_other.png");
    ChooseTab(2);
    Screenshot(window, "prefs_window_scanning.png");
}
