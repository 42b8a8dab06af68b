// The preferences window's parts: the temporary folder's choice, the colour profile menus, the
// end-of-scan sound panel and the scanner test.
#include "PrefsWindowFixture.h"

#include "framework/ui/windows/CTestScanDlog.h"
#include "testsupport/TestProfiles.h"

#include <fstream>

using namespace prefstest;
namespace fs = std::filesystem;

namespace {

std::string ShortName(const std::string& inPath) { return fs::path(inPath).filename().string(); }

// The window's shown path: the folder's own name is at its end, or the middle was cut.
bool ShowsPathOf(const std::string& inShown, const fs::path& inFolder)
{
    const std::string name = inFolder.filename().string();
    return inShown.size() >= name.size() && inShown.compare(inShown.size() - name.size(), name.size(), name) == 0;
}

} // namespace

// A folder the user can write to becomes the temporary folder, shown by its path and sent on
// OK; one the write test refuses keeps the old folder, with the alert; Cancel changes nothing.
TEST_F(PrefsWindowTest, AChosenFolderIsCheckedBeforeItIsTaken)
{
    const fs::path before = root.root() / "Scans before";
    const fs::path chosen = root.root() / "Scans";
    fs::create_directories(before);
    fs::create_directories(chosen);
    SPrefsData prefs = ColourRecord();
    prefs.tempFolder = SpecOf(before);
    Open(prefs);
    EXPECT_TRUE(ShowsPathOf(GetText(CPrefsWindow::kFolderPath), before)) << GetText(CPrefsWindow::kFolderPath);

    navtest::Answer cancel;
    cancel.accept = false;
    navtest::QueueAnswer(cancel);
    Click(CPrefsWindow::kFolderButton);
    EXPECT_TRUE(alerts_test::Shown().empty());
    EXPECT_TRUE(ShowsPathOf(GetText(CPrefsWindow::kFolderPath), before));

    // A file is no folder: refused with the folder message.
    const fs::path file = root.root() / "a file";
    std::ofstream(file) << "x";
    navtest::Answer notFolder;
    notFolder.choose = {SpecOf(file)};
    navtest::QueueAnswer(notFolder);
    Click(CPrefsWindow::kFolderButton);
    Str255 unusable{};
    ShowMessage(CPrefsWindow::kFolderUnusableAlert, unusable, true);
    ASSERT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(alerts_test::Shown()[0].message, Text(unusable));
    EXPECT_TRUE(ShowsPathOf(GetText(CPrefsWindow::kFolderPath), before));

    navtest::Answer good;
    good.choose = {FolderItself(chosen)};
    navtest::QueueAnswer(good);
    Click(CPrefsWindow::kFolderButton);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_TRUE(ShowsPathOf(GetText(CPrefsWindow::kFolderPath), chosen)) << GetText(CPrefsWindow::kFolderPath);
    ASSERT_EQ(navtest::Shown().size(), 3u);
    EXPECT_EQ(navtest::Shown()[2].dialog, navtest::Dialog::ChooseFolder);
    EXPECT_EQ(navtest::Shown()[2].flags & kNavSelectDefaultLocation, 0u);
    ChooseTab(4);
    Screenshot(window, "prefs_window_folder.png");

    Click(CPrefsWindow::kOKButton);
    ASSERT_EQ(recorder.applied.size(), 1u);
    const FSSpec sent = recorder.applied[0].tempFolder;
    const FSSpec expected = SpecOf(chosen);
    const SInt32 sentParent = sent.parID, expectedParent = expected.parID;
    EXPECT_EQ(sentParent, expectedParent);
    EXPECT_EQ(Text(sent.name), Text(expected.name));
    EXPECT_TRUE(fs::is_empty(chosen)) << "the write test leaves nothing";
}

// A long path is cut in the middle to the pane's width; a folder that is gone shows the
// default folder and becomes it.
TEST_F(PrefsWindowTest, TheFolderPathFitsItsPaneAndFallsBackToTheDefault)
{
    fs::path deep = root.root();
    for (int i = 0; i < 12; ++i)
        deep /= "a folder with a rather long name " + std::to_string(i);
    fs::create_directories(deep);
    SPrefsData prefs = ColourRecord();
    prefs.tempFolder = SpecOf(deep);
    Open(prefs);
    const std::string shown = GetText(CPrefsWindow::kFolderPath);
    EXPECT_LT(shown.size(), 120u);
    EXPECT_NE(shown.find('\xC9'), std::string::npos) << shown;  // the ellipsis
    window->ProcessCommand(cmd_Close);

    const fs::path gone = root.root() / "gone";
    fs::create_directories(gone);
    prefs.tempFolder = SpecOf(gone);
    fs::remove(gone);
    Open(prefs);
    FSSpec fallback{};
    window->LoadDefultPrefsFolder(&fallback);
    ASSERT_NE(fallback.name[0], 0);
    const SInt32 shownParent = window->GetTempFolder().parID, fallbackParent = fallback.parID;
    EXPECT_EQ(shownParent, fallbackParent);
    EXPECT_EQ(Text(window->GetTempFolder().name), Text(fallback.name));
}

// The chooser lists what a temporary folder can be: folders and files are shown in the browser
// and its lists; the other lists show everything.
TEST_F(PrefsWindowTest, TheFolderChoosersFilter)
{
    const fs::path folder = root.root() / "Scans";
    fs::create_directories(folder);
    FSSpec spec = SpecOf(folder);
    AEDesc item{typeNull, nullptr};
    ASSERT_EQ(AECreateDesc(typeFSS, &spec, Size(sizeof spec), &item), noErr);
    NavFileOrFolderInfo info{};
    info.isFolder = true;
    info.fileAndFolder.folderInfo.writeable = true;
    for (NavFilterModes mode : {kNavFilteringBrowserList, kNavFilteringFavorites, kNavFilteringRecents,
                                kNavFilteringShortCutVolumes, kNavFilteringLocationPopup})
        EXPECT_TRUE(CPrefsWindow::TempFileFilter(&item, &info, nullptr, mode)) << mode;
    info.isFolder = false;
    EXPECT_TRUE(CPrefsWindow::TempFileFilter(&item, &info, nullptr, kNavFilteringBrowserList));
    AEDesc other{typeNull, nullptr};
    EXPECT_TRUE(CPrefsWindow::TempFileFilter(&other, &info, nullptr, kNavFilteringBrowserList));
    AEDisposeDesc(&item);
}

// Installed profiles: two scanner profiles, an RGB display and an RGB printer, and profiles the
// menus never offer (a CMYK printer, a version-4 scanner profile).
class PrefsProfilesTest : public PrefsWindowTest {
protected:
    void SetUp() override
    {
        PrefsWindowTest::SetUp();
        const fs::path profiles = testsupport::SystemProfiles(root.root());
        scannerA = Install(profiles / "scanner-a.icc", testsupport::RgbProfileSpec('scnr', 2.1, "Scanner A"));
        scannerB = Install(profiles / "scanner-b.icc", testsupport::RgbProfileSpec('scnr', 2.1, "Scanner B"));
        display = Install(profiles / "display.icc", testsupport::RgbProfileSpec('mntr', 2.1, "Display"));
        printer = Install(profiles / "printer.icc", testsupport::RgbProfileSpec('prtr', 2.1, "Printer"));
        Install(profiles / "press.icc", testsupport::CmykProfileSpec('prtr', 2.1, "Press"));
        Install(profiles / "scanner-v4.icc", testsupport::RgbProfileSpec('scnr', 4.0, "Scanner v4"));
    }
    SCMMProfInfo Install(const fs::path& inPath, const iccbuild::ProfileSpec& inSpec)
    {
        testsupport::WriteProfile(inPath, inSpec);
        SCMMProfInfo info{};
        const std::string name = inPath.filename().string();
        info.fileName[0] = UInt8(name.size());
        std::memcpy(info.fileName + 1, name.data(), name.size());
        EXPECT_EQ(GetProfileNameAndHeader(&info, 0), noErr) << name;
        return info;
    }
    std::vector<std::string> Items(PaneIDT inPopup)
    {
        auto* menu = dynamic_cast<LMenuController*>(window->FindPaneByID(inPopup));
        std::vector<std::string> items;
        for (SInt16 i = 1; menu && i <= menu->GetMenuItemCount(); ++i) {
            Str255 text{};
            menu->GetMenuItemText(i, text);
            items.push_back(Text(text));
        }
        return items;
    }
    SInt32 Item(PaneIDT inPopup) { return dynamic_cast<LMenuController*>(window->FindPaneByID(inPopup))->GetCurrentMenuItem(); }
    void Select(PaneIDT inPopup, SInt32 inItem)
    {
        dynamic_cast<LMenuController*>(window->FindPaneByID(inPopup))->SetCurrentMenuItem(inItem);
    }

    SCMMProfInfo scannerA{}, scannerB{}, display{}, printer{};
};

// The menus are built once, the first time the colour tab shows colour matching; a saved
// profile whose description changed is found by its file name, an exact one before that.
TEST_F(PrefsProfilesTest, TheMenusAreBuiltOnceAndFindTheSavedProfiles)
{
    SPrefsData prefs = ColourRecord();
    prefs.sourceProfile = scannerB;
    std::memcpy(prefs.sourceProfile.description, "\011Renamed B", 10);
    prefs.targetProfile = printer;
    Open(prefs);
    ChooseTab(3);
    DeliverMessages();
    EXPECT_FALSE(window->AreProfileMenusBuilt()) << "no matching: no menus";

    Click('aCSC');
    ASSERT_TRUE(window->AreProfileMenusBuilt());
    EXPECT_EQ(Items('aSou'), (std::vector<std::string>{"Scanner A", "Scanner B"}));
    EXPECT_EQ(Items('aTar'), (std::vector<std::string>{"Display", "Printer"}));
    EXPECT_EQ(Item('aSou'), 2);
    EXPECT_EQ(Item('aTar'), 2);
    EXPECT_TRUE(Enabled('SouT'));
    Screenshot(window, "prefs_window_colour.png");

    // Off and on again: the menus come back with the items chosen, built once.
    Select('aSou', 1);
    Select('aTar', 1);
    Click('NoCl');
    EXPECT_FALSE(Enabled('SouT'));
    EXPECT_EQ(Items('aSou').size(), 0u) << "parked while matching is off";
    Click('aCSC');
    EXPECT_EQ(Items('aSou').size(), 2u);
    EXPECT_EQ(Item('aSou'), 1);
    EXPECT_EQ(Item('aTar'), 1);

    Click(CPrefsWindow::kOKButton);
    ASSERT_EQ(recorder.applied.size(), 1u);
    EXPECT_EQ(recorder.applied[0].colorSetting, 1u);
    EXPECT_TRUE(EqualProfile(&recorder.applied[0].sourceProfile, &scannerA));
    EXPECT_TRUE(EqualProfile(&recorder.applied[0].targetProfile, &display));
}

// A window opened on colour matching builds its menus when the colour tab first shows; in a
// grey mode the profiles are not gathered, and the records go back as they came.
TEST_F(PrefsProfilesTest, MatchingOpensTheMenusOnTheColourTabButGreyKeepsTheRecords)
{
    SPrefsData prefs = ColourRecord();
    prefs.colorSetting = 1;
    prefs.sourceProfile = scannerA;
    prefs.targetProfile = display;
    Open(prefs);
    EXPECT_FALSE(window->AreProfileMenusBuilt());
    ChooseTab(3);
    DeliverMessages();
    EXPECT_TRUE(window->AreProfileMenusBuilt());
    window->ProcessCommand(cmd_Close);

    prefs.colorMode = 1;  // grey
    prefs.sourceProfile = scannerB;
    Open(prefs);
    ChooseTab(3);
    DeliverMessages();
    Select('aSou', 1);
    Click(CPrefsWindow::kOKButton);
    ASSERT_EQ(recorder.applied.size(), 1u);
    EXPECT_TRUE(EqualProfile(&recorder.applied[0].sourceProfile, &scannerB));
}

// The sound panel: the box enables the chooser and the path; a chosen file is shown and sent.
TEST_F(PrefsWindowTest, TheSoundPanelChoosesTheSoundAndItsSwitch)
{
    const fs::path sounds = root.root() / "Sounds";
    fs::create_directories(sounds);
    const fs::path chime = sounds / "chime.wav";
    std::ofstream(chime) << "RIFF";
    Open(ColourRecord());
    CSoundSelectionWindow* panel = window->GetSoundPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Value('FinS'), 0);
    EXPECT_FALSE(Enabled('FinB'));
    EXPECT_FALSE(Enabled('FinE'));
    SInt32 on = 1;
    panel->ListenToMessage(CSoundSelectionWindow::kPlayAtFinish, &on);
    EXPECT_TRUE(Enabled('FinB'));
    EXPECT_TRUE(Enabled('FinE'));

    navtest::Answer answer;
    answer.listed = {SpecOf(chime)};
    answer.choose = {SpecOf(chime)};
    navtest::QueueAnswer(answer);
    panel->ListenToMessage(CSoundSelectionWindow::kChooseButton, nullptr);
    EXPECT_TRUE(ShowsPathOf(GetText('FinE'), chime)) << GetText('FinE');
    ASSERT_EQ(navtest::Shown().size(), 1u);
    EXPECT_EQ(navtest::Shown()[0].flags & (kNavAllowMultipleFiles | kNavAllowPreviews | kNavSelectDefaultLocation), 0u);
    ChooseTab(2);
    Screenshot(window, "prefs_window_sound.png");

    // Switched off again: the file is kept and sent with the record.
    SInt32 off = 0;
    panel->ListenToMessage(CSoundSelectionWindow::kPlayAtFinish, &off);
    EXPECT_FALSE(Enabled('FinB'));
    Click(CPrefsWindow::kOKButton);
    ASSERT_EQ(recorder.applied.size(), 1u);
    EXPECT_EQ(recorder.applied[0].playSoundAtFinish, 0);
    EXPECT_EQ(Text(recorder.applied[0].soundFile.name), "chime.wav");
}

// Which files the sound chooser offers: by Finder type or by name extension (any case), per
// the kind chosen in its menu; a new chooser offers every kind again.
TEST_F(PrefsWindowTest, TheSoundChooserOffersTheSupportedKinds)
{
    Open(ColourRecord());
    CSoundSelectionWindow* panel = window->GetSoundPanel();
    ASSERT_NE(panel, nullptr);
    auto offered = [](const char* name, OSType type) {
        FSSpec spec{};
        spec.name[0] = UInt8(std::strlen(name));
        std::memcpy(spec.name + 1, name, spec.name[0]);
        AEDesc item{typeNull, nullptr};
        AECreateDesc(typeFSS, &spec, Size(sizeof spec), &item);
        NavFileOrFolderInfo info{};
        info.fileAndFolder.fileInfo.finderInfo.fdType = type;
        const bool shown = CSoundSelectionWindow::SoundFilter(&item, &info, nullptr, kNavFilteringBrowserList);
        AEDisposeDesc(&item);
        return shown;
    };
    auto chooseKind = [](SInt16 item) {
        NavMenuItemSpec spec{};
        GetIndString(spec.menuItemName, CSoundSelectionWindow::kKindStrings, item);
        NavCBRec params{};
        params.eventData.eventDataParms.param = &spec;
        CSoundSelectionWindow::NavEventProc(kNavCBPopupMenuSelect, &params, nullptr);
    };
    auto cancelChooser = [&] {
        navtest::Answer cancel;
        cancel.accept = false;
        navtest::QueueAnswer(cancel);
        panel->OnPlayMusicAtfinishScan();
    };

    cancelChooser();
    struct Case {
        const char* name;
        OSType type;
        bool all, mp3;
    } cases[] = {{"Bell.AIFF", 'TEXT', true, false}, {"bell", 'AIFF', true, false}, {"notes.txt", 'TEXT', false, false},
                 {"tune.Mid", '????', true, false},  {"song.mp3", '????', true, true},  {"song", 'MPEG', true, true},
                 {"archive.wav.zip", '????', false, false}, {"noext", '????', false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.name, c.type), c.all) << c.name;
    chooseKind(4);
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.name, c.type), c.mp3) << "MP3 only: " << c.name;
    cancelChooser();
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.name, c.type), c.all) << "every kind again: " << c.name;
}

// The scanner test: the title names the model; a test that passes leaves both buttons and
// Close only closes; a failed one shows its message, leaves only Close, and closing then ends
// the driver.
TEST_F(PrefsWindowTest, TheScannerTestReportsItsOutcome)
{
    Open(ColourRecord());
    auto findDialog = [] {
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (auto* dialog = dynamic_cast<CTestScanDlog*>(LWindow::FetchWindowObject(w)))
                return dialog;
        return static_cast<CTestScanDlog*>(nullptr);
    };
    auto text = [](LView* view, PaneIDT pane) {
        Str255 t{};
        view->FindPaneByID(pane)->GetDescriptor(t);
        return Text(t);
    };
    const UInt8 exitBefore = CIop::GetExitDriverFlag();

    Click(CPrefsWindow::kTestButton);
    CTestScanDlog* dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, CTestScanDlog::kTitle), "Test of the Velmora 5710K");
    scanner.status = 0;
    dialog->ListenToMessage(CTestScanDlog::kStartButton, nullptr);
    EXPECT_EQ(scanner.tests, 1);
    EXPECT_EQ(text(dialog, CTestScanDlog::kMessage), "The scanner passed the test.");
    EXPECT_TRUE(UUI::IsEnabled(dialog, CTestScanDlog::kStartButton));
    EXPECT_TRUE(UUI::IsEnabled(dialog, CTestScanDlog::kCloseButton));
    Screenshot(dialog, "prefs_test_scan_passed.png");
    dialog->ListenToMessage(CTestScanDlog::kCloseButton, nullptr);
    EXPECT_EQ(findDialog(), nullptr);
    EXPECT_EQ(CIop::GetExitDriverFlag(), exitBefore);

    Click(CPrefsWindow::kTestButton);
    dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    scanner.status = 2;  // the device does not answer
    dialog->ListenToMessage(CTestScanDlog::kStartButton, nullptr);
    Str255 expected{};
    ShowMessage(2, expected, true);
    EXPECT_EQ(text(dialog, CTestScanDlog::kMessage), Text(expected));
    EXPECT_FALSE(UUI::IsEnabled(dialog, CTestScanDlog::kStartButton));
    EXPECT_TRUE(UUI::IsEnabled(dialog, CTestScanDlog::kCloseButton));
    EXPECT_TRUE(alerts_test::Shown().empty()) << "the outcome is in the message line";
    Screenshot(dialog, "prefs_test_scan_failed.png");
    dialog->ListenToMessage(CTestScanDlog::kCloseButton, nullptr);
    EXPECT_EQ(findDialog(), nullptr);
    EXPECT_EQ(CIop::GetExitDriverFlag(), 1);
}
