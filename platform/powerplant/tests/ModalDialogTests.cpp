// Alerts of the class library answered by script, the modal event handling behind them, and
// the file chooser over the scripted Navigation Services: chosen, cancelled, filtered, and
// windows updated behind the dialog.

#include "ViewTestSupport.h"

#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UModalAlerts.h"
#include "platform/powerplant/UNavServicesDialogs.h"
#include "testsupport/TempRoot.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace viewtests;
using namespace UNavServicesDialogs;

namespace {

std::map<std::pair<ResType, SInt16>, Handle> g_resources;

Handle Source(ResType type, SInt16 id)
{
    auto it = g_resources.find({type, id});
    return it == g_resources.end() ? nullptr : it->second;
}

void Install(ResType type, SInt16 id, const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    g_resources[{type, id}] = h;
}

// 'DITL' with an OK and a Cancel button; 'ALRT' drawing at every stage with item 1 default.
void InstallAlert()
{
    std::vector<UInt8> ditl = {0, 1};
    for (const char* title : {"OK", "Cancel"}) {
        ditl.insert(ditl.end(), {0, 0, 0, 0, 0, 10, 0, 10, 0, 30, 0, 80, UInt8(kButtonDialogItem)});
        ditl.push_back(UInt8(std::strlen(title)));
        ditl.insert(ditl.end(), title, title + std::strlen(title));
    }
    Install('DITL', 300, ditl);
    Install('ALRT', 300, {0, 40, 0, 40, 0, 140, 1, 84, 1, 44, 0x55, 0x55});
}

class CountingWindow : public LWindow {
public:
    using LWindow::LWindow;
    int updates = 0;
    void UpdatePort() override
    {
        ++updates;
        LWindow::UpdatePort();
    }
};

class Ticker : public LPeriodical {
public:
    int ticks = 0;
    void SpendTime(const EventRecord&) override { ++ticks; }
};

struct DialogFixture : PaneTest {
    testsupport::TempRoot root;
    void SetUp() override
    {
        PaneTest::SetUp();
        alerts_test::Reset();
        navtest::Reset();
        alerts_test::SetResourceSource(Source);
        InstallAlert();
    }
    void TearDown() override
    {
        alerts_test::SetResourceSource(nullptr);
        alerts_test::Reset();
        navtest::Reset();
        for (auto& [key, h] : g_resources)
            DisposeHandle(h);
        g_resources.clear();
        PaneTest::TearDown();
    }
    static FSSpec Spec(const std::filesystem::path& path)
    {
        FSRef ref{};
        FSSpec spec{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        EXPECT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
        return spec;
    }
    FSSpec MakeFile(const char* name)
    {
        std::ofstream(root.root() / name) << "x";
        return Spec(root.root() / name);
    }
};

using ModalAlerts = DialogFixture;

TEST_F(ModalAlerts, AlertsAnswerTheScriptedItemWithTheWindowsInactiveMeanwhile)
{
    auto* window = new LWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
    window->Show();
    window->Select();
    ASSERT_TRUE(IsWindowActive(window->GetMacWindow()));
    alerts_test::QueueAnswer(2);
    EXPECT_EQ(UModalAlerts::StopAlert(300), 2);
    EXPECT_EQ(UModalAlerts::CautionAlert(300), 1);  // no script: the default item
    auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_EQ(shown[0].alertType, kAlertStopAlert);
    EXPECT_EQ(shown[1].alertType, kAlertCautionAlert);
    EXPECT_TRUE(IsWindowActive(window->GetMacWindow()));  // active again afterwards
    EXPECT_EQ(UModalAlerts::NoteAlert(999), -1);        // no such alert
    EXPECT_TRUE(IsWindowActive(window->GetMacWindow()));
}

TEST_F(ModalAlerts, ModalEventsUpdateWindowsBehindAndGiveRepeatersTime)
{
    auto* window = new CountingWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
    window->Show();
    EventRecord update{};
    update.what = updateEvt;
    update.message = reinterpret_cast<uintptr_t>(window->GetMacWindow());
    EXPECT_TRUE(UModalAlerts::ProcessModalEvent(update));
    EXPECT_EQ(window->updates, 1);

    Ticker ticker;
    ticker.StartRepeating();
    EventRecord idle{};
    idle.what = nullEvent;
    EXPECT_TRUE(UModalAlerts::ProcessModalEvent(idle));
    EXPECT_EQ(ticker.ticks, 1);

    EventRecord click{};
    click.what = mouseDown;
    EXPECT_FALSE(UModalAlerts::ProcessModalEvent(click));  // the dialog's own business
    EventRecord foreign = update;
    foreign.message = 0;
    EXPECT_FALSE(UModalAlerts::ProcessModalEvent(foreign));
    ticker.StopRepeating();
}

using FileChooser = DialogFixture;

Boolean OnlyTxt(AEDesc* item, void*, void*, NavFilterModes)
{
    FSSpec spec{};
    if (AEGetDescData(item, &spec, sizeof spec) != noErr)
        return true;
    std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    return name.size() > 4 && name.substr(name.size() - 4) == ".txt";
}

TEST_F(FileChooser, AnsweredByScriptWithTheFilterAndTheDefaultLocation)
{
    FSSpec wanted = MakeFile("tone.txt");
    FSSpec other = MakeFile("other.bin");
    navtest::Answer answer;
    answer.folder = Spec(root.root());
    answer.listed = {wanted, other};
    answer.choose = {wanted};
    navtest::QueueAnswer(answer);

    LFileChooser chooser;
    NavDialogOptions* options = chooser.GetDialogOptions();
    options->dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
    std::memcpy(options->windowTitle, "\x04Load", 5);
    chooser.SetObjectFilterProc(OnlyTxt);
    chooser.SetDefaultLocation(Spec(root.root()));
    ASSERT_TRUE(chooser.AskOpenFile());
    ASSERT_EQ(chooser.GetNumberOfFiles(), 1);
    FSSpec got{};
    ASSERT_TRUE(chooser.GetFileSpec(1, got));
    EXPECT_EQ(SInt32(got.parID), SInt32(wanted.parID));
    EXPECT_EQ(std::memcmp(got.name, wanted.name, size_t(wanted.name[0]) + 1), 0);
    EXPECT_FALSE(chooser.GetFileSpec(2, got));

    auto shown = navtest::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].dialog, navtest::Dialog::GetFile);
    EXPECT_EQ(shown[0].title, "Load");
    EXPECT_EQ(shown[0].filtered.size(), 2u);  // both items went through the filter
    EXPECT_FALSE(shown[0].flags & kNavAllowMultipleFiles);

    // A filtered-out item cannot be chosen.
    navtest::Answer filtered = answer;
    filtered.choose = {other};
    navtest::QueueAnswer(filtered);
    EXPECT_FALSE(chooser.AskOpenFile());
    EXPECT_EQ(chooser.GetNumberOfFiles(), 0);
}

TEST_F(FileChooser, ACancelledChooserAnswersCancelledAndHoldsNothing)
{
    FSSpec file = MakeFile("tone.txt");
    navtest::Answer cancel;
    cancel.accept = false;
    cancel.folder = Spec(root.root());
    cancel.listed = {file};
    navtest::QueueAnswer(cancel);
    LFileChooser chooser;
    EXPECT_FALSE(chooser.AskOpenFile(LFileTypeList('TEXT')));
    EXPECT_EQ(chooser.GetNumberOfFiles(), 0);
    FSSpec got{};
    EXPECT_FALSE(chooser.GetFileSpec(1, got));

    StNavReplyRecord reply;
    EXPECT_FALSE(reply.IsValid());
    EXPECT_EQ(reply.CountItems(), 0);
}

TEST_F(FileChooser, WindowsBehindTheDialogAreUpdatedThroughTheModalEventHandling)
{
    auto* window = new CountingWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
    window->Show();
    Update(window);
    const int before = window->updates;
    FSSpec file = MakeFile("a.txt");
    navtest::Answer answer;
    answer.folder = Spec(root.root());
    answer.listed = {file};
    answer.choose = {file};
    answer.idleEvents = 2;
    navtest::QueueAnswer(answer);
    window->Refresh();  // an update waits
    LFileChooser chooser;
    ASSERT_TRUE(chooser.AskOpenFile());
    EXPECT_GT(window->updates, before);
    EXPECT_TRUE(IsWindowActive(window->GetMacWindow()) || !window->IsActive());
}

TEST_F(FileChooser, AChosenFolderAnswersItsDirectoryID)
{
    std::filesystem::create_directories(root.root() / "Scans");
    FSSpec folder = Spec(root.root() / "Scans");
    navtest::Answer answer;
    answer.folder = Spec(root.root());
    answer.listed = {folder};
    answer.choose = {folder};
    navtest::QueueAnswer(answer);
    LFileChooser chooser;
    SInt32 dirID = 0;
    ASSERT_TRUE(chooser.AskChooseFolder(Spec(root.root()), dirID));
    EXPECT_NE(dirID, 0);
    EXPECT_NE(dirID, SInt32(folder.parID));
    FSSpec inside{};
    EXPECT_EQ(FSMakeFSSpec(folder.vRefNum, dirID, reinterpret_cast<ConstStringPtr>("\x05probe"), &inside), fnfErr);
    EXPECT_EQ(SInt32(inside.parID), dirID);
}

}  // namespace

namespace {

class ThrowingWindow : public CountingWindow {
public:
    using CountingWindow::CountingWindow;
    void UpdatePort() override
    {
        CountingWindow::UpdatePort();
        Throw_(memFullErr);
    }
};

void SaveEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr ioParams, void* ioContext)
{
    static_cast<std::vector<NavEventCallbackMessage>*>(ioContext)->push_back(inSelector);
    EventProc(inSelector, ioParams, ioContext);
}

TEST_F(FileChooser, ASaveReplyIsHeldAndDisposedByItsGuardAndAThrowingWindowDoesNotStopTheDialog)
{
    auto* window = new ThrowingWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
    window->Show();
    window->Refresh();
    navtest::Answer answer;
    answer.folder = Spec(root.root());
    answer.saveName = "curve.adc";
    answer.idleEvents = 2;
    navtest::QueueAnswer(answer);

    NavDialogOptions options{};
    ASSERT_EQ(NavGetDefaultDialogOptions(&options), noErr);
    std::vector<NavEventCallbackMessage> seen;
    StNavEventUPP eventUPP(SaveEventProc);
    FSSpec saved{};
    {
        StNavReplyRecord reply;
        OSErr err = NavPutFile(nullptr, reply, &options, eventUPP, 0x3F3F3F3F, 0x2A2A2A2A, &seen);  // '????', '****'
        ASSERT_EQ(err, noErr);
        ASSERT_TRUE(reply.IsValid());
        ASSERT_TRUE(reply.GetFileSpec(saved));
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.name + 1), saved.name[0]), "curve.adc");
    EXPECT_GE(window->updates, 1);  // it threw, the dialog went on
    EXPECT_NE(std::find(seen.begin(), seen.end(), kNavCBEvent), seen.end());
}

}  // namespace
