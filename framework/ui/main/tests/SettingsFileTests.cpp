// The window's settings file and the tone files, through the window the source controller
// opens: what the files hold (read here from the fork's bytes, as another program would), the
// window and the simple page reopening as they were left, damaged records giving the defaults,
// and the tone section's save and load dialogs.
#include "MainWindowFixture.h"
#include "RecordBytes.h"

#include "framework/ui/main/SUiInfo.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/ToneFile.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/files/PosixBridge.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFork.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Navigation.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

namespace settingsfiletest {

using namespace mainwindowtest;
using namespace recordbytes;
namespace fs = std::filesystem;
namespace res = platform::resources;

// The framework's resources for the whole program.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The settings file's fork as its bytes say, apart from the Resource Manager.
res::ResourceForkImage ReadFork()
{
    // The image starts empty, so a file that can't be read, or one with an empty fork, gives an
    // image without resources. PutResource then builds on an empty list and Resource answers
    // nullopt.
    std::vector<UInt8> bytes;
    res::ResourceForkImage image;
    if (platform::files::ReadResourceFork(controllertest::SettingsFile().string(), bytes) == noErr && !bytes.empty())
        res::ParseResourceFork(bytes, image);
    return image;
}
// Gives a copy of the first record with this type and id, so the result outlives the image, and
// callers may pass a temporary ReadFork(). nullopt means the resource is absent; a resource of
// length zero comes back as an empty vector.
std::optional<std::vector<UInt8>> Resource(const res::ResourceForkImage& image, ResType type, SInt16 id)
{
    for (const auto& r : image.resources)
        if (r.type == type && r.id == id)
            return r.data;
    return std::nullopt;
}
// Writes the resource into the settings file's fork (made when missing), keeping the others.
void PutResource(ResType type, SInt16 id, const std::vector<UInt8>& data)
{
    const fs::path file = controllertest::SettingsFile();
    fs::create_directories(file.parent_path());
    // The fork belongs to a file, so a missing one is made first, with a single zero byte as its
    // data.
    if (!fs::exists(file))
        std::ofstream(file).put('\0');
    res::ResourceForkImage image = ReadFork();
    auto& list = image.resources;
    // An old record with the same type and id goes before the new one is appended. Resource()
    // takes the first match, so a stale record left in the list would hide the new bytes.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r.type == type && r.id == id; }),
               list.end());
    res::ResourceRecord record;
    record.type = type;
    record.id = id;
    record.data = data;
    list.push_back(record);
    std::vector<UInt8> bytes;
    // The whole fork is written back from the changed list, which is how the other resources
    // survive the write.
    ASSERT_EQ(res::SerializeResourceFork(image, bytes), noErr);
    ASSERT_EQ(platform::files::WriteResourceFork(file.string(), bytes), noErr);
}

FSSpec SpecOf(const fs::path& path)
{
    FSSpec spec{};
    platform::files::SpecFromPath(path.string(), spec);
    return spec;
}

// The name is a Pascal string: byte 0 holds the length and the characters start at byte 1, with no
// terminator to rely on.
std::string Name(const FSSpec& spec) { return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]); }

// A tone record with something changed in every window.
SToneInfo EditedTone()
{
    // Starting from the defaults keeps the fields not named below valid. The edits fall on
    // different channels, so a value that comes back on the wrong channel shows up in
    // ExpectSameTone.
    SToneInfo info;
    CAdvTone::GetDefaultToneInfo(info);
    info.briContChannel = 2;
    info.brightness[1] = 150;
    info.contrast[3] = 90;
    info.gammaChannel = 1;
    info.gamma[2] = 2.25;
    info.histogramChannel = 3;
    info.black[0] = 12, info.middle[0] = 120, info.white[0] = 240;
    info.curveChannel = 1;
    // Point is {v, h}, so the middle point has v 150 and h 128. Slot 0 keeps the point the
    // defaults gave it.
    info.points[1][1] = Point{150, 128}, info.points[1][2] = Point{255, 255};
    // The count has to cover the slots filled above, since the comparison reads points up to the
    // count and no further.
    info.pointCount[1] = 3;
    info.curveKind[1] = kToneCurveCustom;
    // The reciprocals are derived from the gammas, so they are made again after gamma[2] changed:
    // 1 / 2.25 is about 0.444 where the default's reciprocal stood.
    for (int c = 0; c < kToneChannels; ++c)
        info.reciprocalGamma[c] = 1 / info.gamma[c];
    return info;
}

// Compares field by field instead of with memcmp. The reciprocal gammas, the grey balance,
// afterChannel, the reserved word and the point slots past the count are not looked at, so two
// records may differ there and still pass.
void ExpectSameTone(const SToneInfo& a, const SToneInfo& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.briContChannel, b.briContChannel);
    EXPECT_EQ(a.gammaChannel, b.gammaChannel);
    EXPECT_EQ(a.histogramChannel, b.histogramChannel);
    EXPECT_EQ(a.curveChannel, b.curveChannel);
    for (int c = 0; c < kToneChannels; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a.brightness[c], b.brightness[c]);
        EXPECT_EQ(a.contrast[c], b.contrast[c]);
        EXPECT_DOUBLE_EQ(a.gamma[c], b.gamma[c]);
        EXPECT_EQ(a.black[c], b.black[c]);
        EXPECT_EQ(a.middle[c], b.middle[c]);
        EXPECT_EQ(a.white[c], b.white[c]);
        EXPECT_EQ(a.curveKind[c], b.curveKind[c]);
        // Fatal, because the loop below runs to a's count: with different counts it would compare
        // slots that mean nothing in b.
        ASSERT_EQ(a.pointCount[c], b.pointCount[c]);
        for (int p = 0; p < a.pointCount[c]; ++p)
            EXPECT_TRUE(a.points[c][p].h == b.points[c][p].h && a.points[c][p].v == b.points[c][p].v) << p;
    }
}

class SettingsFileTest : public MainWindowTest {
protected:
    // Looked up through the current window at each call. Reopen puts another window in place, and
    // a CAdvTone pointer kept from before would belong to the closed one.
    CAdvTone* Tone() const { return window->GetPageAdvanced()->GetAdvTone(); }
    SToneInfo WindowsTone() const
    {
        SToneInfo info;
        Tone()->GetToneInfo(info);
        return info;
    }
    Rect Bounds(LWindow* w) const
    {
        Rect r{};
        w->GetGlobalBounds(r);
        return r;
    }
    // The client disables the source and enables it again: the settings saved, a new window.
    void Reopen()
    {
        // The save comes first because it needs the open window's state. The null check then
        // proves that the old window has gone, so that the one found after opening is really new.
        m_iop->SaveUIFile();
        m_iop->CloseUserInterface();
        ASSERT_EQ(CLumivastUI::sMainUI, nullptr);
        ASSERT_TRUE(m_iop->OpenUserInterface());
        // The fixture's window and view both pointed into the closed window and are set again
        // together. A failed ASSERT leaves just this helper, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        window = CLumivastUI::sMainUI;
        ASSERT_NE(window, nullptr);
        view = window->GetPreviewView();
    }
    // The window left in the advanced mode, moved, with its tone edited and a tone window moved.
    void LeaveAnAdvancedWindow()
    {
        window->AdvancedMode();
        window->ResizeWindowTo(900, 640);
        // The tests lean on these numbers: the restored window is expected with its left edge at
        // 40.
        window->MoveWindowTo(40, 60);
        ASSERT_TRUE(Tone()->SetToneInfo(EditedTone(), 1, 1));
        // Tone window 1 is moved away from where it opened, so its saved position can be told from
        // a default one.
        window->GetToneWindow(1)->MoveWindowTo(300, 200);
    }
    // Finds the source by its menu text, so the tests don't depend on the order of the items. Menu
    // items count from 1. Setting the control's value makes the page take the source, as a choice
    // from the menu would.
    void ChooseSimpleSource(const std::string& text)
    {
        CPageSimple* page = window->GetPageSimple();
        LPopupButton* sources = page->GetSimImageSourceMenuPtr();
        ASSERT_NE(sources, nullptr);
        MenuRef menu = sources->GetMacMenuH();
        for (SInt16 i = 1; i <= CountMenuItems(menu); ++i) {
            Str255 item{};
            GetMenuItemText(menu, i, item);
            if (std::string(reinterpret_cast<char*>(item + 1), item[0]) == text) {
                sources->SetValue(i);
                return;
            }
        }
        // Reached when no item carried the text, since a match returns from inside the loop.
        FAIL() << "no source " << text;
    }
};

TEST_F(SettingsFileTest, TheWindowRecordHoldsItsFieldsBigEndianAndEveryOtherResourceStays)
{
    // Ten different bytes in a resource the window doesn't own: a save that dropped, shortened or
    // reordered them would be seen. They are put in before the save, because the point is that
    // saving merges into the existing fork.
    const std::vector<UInt8> infoState = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    PutResource('Info', 210, infoState);
    LeaveAnAdvancedWindow();
    const Rect bounds = Bounds(window);
    m_iop->SaveUIFile();

    const res::ResourceForkImage fork = ReadFork();
    const auto record = Resource(fork, 'uInf', 0);
    ASSERT_TRUE(record.has_value());
    const std::vector<UInt8>& b = *record;
    // The exact size matters as well as the fields: the damaged-record test below shows that 1067
    // and 1069 bytes are both turned down.
    ASSERT_EQ(b.size(), 1068u);
    EXPECT_EQ(Big32(b, 0), 178u);
    EXPECT_EQ(Big32(b, 4), 1u);
    // The bounds are four 16-bit values in Rect's own order: top, left, bottom, right.
    EXPECT_EQ(Big16(b, 12), bounds.top);
    EXPECT_EQ(Big16(b, 14), bounds.left);
    EXPECT_EQ(Big16(b, 16), bounds.bottom);
    EXPECT_EQ(Big16(b, 18), bounds.right);
    // Two 16-bit halves of 100 each, which read as one big-endian word give 0x00640064.
    EXPECT_EQ(Big32(b, 124), (100u << 16) | 100u);
    // The tone record sits inside the window record from byte 488, laid out as in a tone file.
    // Brightness starts 16 bytes in with 4 bytes a channel, so channel 1 is at 488 + 20; gamma
    // starts 52 bytes in with 8 bytes a channel, so channel 2 is at 488 + 68.
    EXPECT_EQ(std::string(b.begin() + 488, b.begin() + 492), "ColO");
    EXPECT_EQ(Big32(b, 488 + 20), 150u);
    EXPECT_DOUBLE_EQ(BigDouble(b, 488 + 52 + 16), 2.25);
    // The tone windows' positions follow the 448-byte tone record: 488 + 448 = 936. A position
    // takes 8 bytes, left then top, so window 1 has its left at 944 and its top at 948.
    const Rect gamma = Bounds(window->GetToneWindow(1));
    EXPECT_EQ(SInt32(Big32(b, 936 + 8)), gamma.left);
    EXPECT_EQ(SInt32(Big32(b, 940 + 8)), gamma.top);
    // A Pascal string: the length 7 at 1004, then the seven letters in bytes 1005 to 1011.
    EXPECT_EQ(b[1004], 7);
    EXPECT_EQ(std::string(b.begin() + 1005, b.begin() + 1012), "English");

    // The simple page keeps a record of its own under the same type with id 1, with its own size
    // and version.
    const auto simple = Resource(fork, 'uInf', 1);
    ASSERT_TRUE(simple.has_value());
    EXPECT_EQ(simple->size(), size_t(kSimpleUIInfoSize));
    EXPECT_EQ(Big32(*simple, 0), kSimpleUIInfoVersion);
    const auto kept = Resource(fork, 'Info', 210);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, infoState);
}

TEST_F(SettingsFileTest, TheWindowReopensAsItWasLeftAndWritesTheSameRecordAgain)
{
    LeaveAnAdvancedWindow();
    // Taken before Reopen, because afterwards the old window can't be asked any more.
    const Rect bounds = Bounds(window);
    const Rect gamma = Bounds(window->GetToneWindow(1));
    const SToneInfo tone = WindowsTone();
    ASSERT_NO_FATAL_FAILURE(Reopen());
    // The record that Reopen saved, read before anything is saved from the new window.
    const auto first = Resource(ReadFork(), 'uInf', 0);

    EXPECT_TRUE(window->IsAdvancedMode());
    const Rect again = Bounds(window);
    EXPECT_EQ(again.left, bounds.left);
    EXPECT_EQ(again.top, bounds.top);
    EXPECT_EQ(again.right, bounds.right);
    EXPECT_EQ(again.bottom, bounds.bottom);
    const Rect gammaAgain = Bounds(window->GetToneWindow(1));
    EXPECT_EQ(gammaAgain.left, gamma.left);
    EXPECT_EQ(gammaAgain.top, gamma.top);
    ExpectSameTone(WindowsTone(), tone);

    // Saving the untouched new window must give the same bytes. This also covers the fields not
    // compared above, and it would catch a drift such as a window that moves by a title bar's
    // height at each reopening.
    m_iop->SaveUIFile();
    const auto second = Resource(ReadFork(), 'uInf', 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
}

// The simple page takes its source from the scan settings when it is entered (the light path and
// the film kind); its own record keeps the switches and colour mode it had on the glass.
TEST_F(SettingsFileTest, TheSimplePageReopensWithTheSourceLeft)
{
    ASSERT_TRUE(window->IsSimpleMode());
    ChooseSimpleSource("Colour Slide Film");
    // Makes sure the choice really changed the page; without this the check after reopening could
    // pass on a source that had never been set.
    ASSERT_EQ(window->GetPageSimple()->GetImageSourceItemID(), CPageSimple::kImageSourcePositive);
    const UInt32 colorMode = window->GetPageSimple()->GetSavedColorMode();
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_TRUE(window->IsSimpleMode());
    EXPECT_EQ(window->GetPageSimple()->GetImageSourceItemID(), CPageSimple::kImageSourcePositive);
    EXPECT_EQ(window->GetPageSimple()->GetSavedColorMode(), colorMode);
    LPopupButton* sources = window->GetPageSimple()->GetSimImageSourceMenuPtr();
    // The title the user sees is checked as well as the source's id, because the menu's selected
    // item could point elsewhere while the id is right.
    Str255 shown{};
    GetMenuItemText(sources->GetMacMenuH(), SInt16(sources->GetValue()), shown);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(shown + 1), shown[0]), "Colour Slide Film");
}

TEST_F(SettingsFileTest, ADamagedWindowRecordGivesTheDefaultsToTheWindowAndThePage)
{
    // Opened without a settings file: the defaults.
    const Rect defaults = Bounds(window);
    // Photo is the source a fresh page shows, so a different one is chosen here. That lets the
    // loop below tell a restored page from a default one.
    ChooseSimpleSource("Greyscale Photo");
    LeaveAnAdvancedWindow();
    m_iop->SaveUIFile();
    const res::ResourceForkImage saved = ReadFork();
    // The undamaged bytes of both records. Every case starts from a fresh copy of the window's
    // record, so damage doesn't add up from case to case.
    const std::vector<UInt8> good = *Resource(saved, 'uInf', 0);
    const std::vector<UInt8> simple = *Resource(saved, 'uInf', 1);
    m_iop->CloseUserInterface();
    ASSERT_TRUE(m_iop->OpenUserInterface());
    window = CLumivastUI::sMainUI;

    // damage edits a copy of the good record; applied says whether the window is expected to take
    // the result.
    struct Case {
        const char* name;
        std::function<void(std::vector<UInt8>&)> damage;
        bool applied;
    };
    // The first case is the control: it proves that records put in this way are taken at all, so
    // the refusals can be blamed on the damage. Byte 58 is the length of a file name, and 200 is
    // more than the 63 characters an FSSpec has room for. The bounds cases copy top into bottom
    // for a height of 0, push right out to 32000, and set left to 30000, beyond the right edge.
    const Case cases[] = {
        {"the record as saved", [](std::vector<UInt8>&) {}, true},
        {"1067 bytes", [](std::vector<UInt8>& b) { b.pop_back(); }, false},
        {"1069 bytes", [](std::vector<UInt8>& b) { b.push_back(0); }, false},
        {"a tone file name of 200 characters", [](std::vector<UInt8>& b) { b[58] = 200; }, false},
        {"version 177", [](std::vector<UInt8>& b) { Put32(b, 0, 177); }, false},
        {"bounds of no size", [](std::vector<UInt8>& b) { Put16(b, 16, UInt16(Big16(b, 12))); }, false},
        {"bounds far off every screen", [](std::vector<UInt8>& b) { Put16(b, 18, 32000); }, false},
        {"bounds turned inside out", [](std::vector<UInt8>& b) { Put16(b, 14, 30000); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> bytes = good;
        c.damage(bytes);
        // Closed before the records are put in, so whatever closing does to the file can't replace
        // the bytes under test. The window reads them when it opens.
        m_iop->CloseUserInterface();
        PutResource('uInf', 0, bytes);
        // The page's record is good in every case. In the refused cases the page is still expected
        // on Photo, not on the saved grey source: a bad window record makes the page's record
        // count for nothing too.
        PutResource('uInf', 1, simple);
        ASSERT_TRUE(m_iop->OpenUserInterface());
        window = CLumivastUI::sMainUI;
        ASSERT_NE(window, nullptr);
        const Rect bounds = Bounds(window);
        if (c.applied) {
            EXPECT_TRUE(window->IsAdvancedMode());
            EXPECT_EQ(bounds.left, 40);
            ExpectSameTone(WindowsTone(), EditedTone());
            EXPECT_EQ(window->GetPageSimple()->GetImageSourceItemID(), CPageSimple::kImageSourceGray);
        } else {
            EXPECT_TRUE(window->IsSimpleMode());
            // A refusal is complete: mode, bounds and page source are all the defaults, with no
            // field taken over from the bad record.
            EXPECT_TRUE(EqualRect(&bounds, &defaults));
            EXPECT_EQ(window->GetPageSimple()->GetImageSourceItemID(), CPageSimple::kImageSourcePhoto);
        }
    }
}

TEST_F(SettingsFileTest, ARecordOfAnotherFileDownTheChainIsNotTaken)
{
    LeaveAnAdvancedWindow();
    m_iop->SaveUIFile();
    // A record the window would accept if it found it, so that the expected defaults can't be put
    // down to bad bytes.
    const std::vector<UInt8> good = *Resource(ReadFork(), 'uInf', 0);
    m_iop->CloseUserInterface();
    fs::remove(controllertest::SettingsFile());
    // The "._" companion is the AppleDouble file that can carry a fork beside its data file.
    // Leaving it behind could leave the old settings readable.
    fs::remove(controllertest::SettingsFile().parent_path() / ("._" + controllertest::SettingsFile().filename().string()));

    const fs::path other = controllertest::Root().home() / "Other Settings";
    std::ofstream(other).put('\0');
    FSSpec spec = SpecOf(other);
    FSpCreateResFile(&spec, 'TEST', 'TEST', 0);
    // Opening a resource file makes it the current one, so AddResource below puts the record into
    // this file. It stays open while the window opens, which keeps it in the chain that a plain
    // resource search walks.
    const SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(file, -1);
    Handle h = NewHandle(Size(good.size()));
    std::memcpy(*h, good.data(), good.size());
    // The Resource Manager owns the handle from here on, so the test doesn't dispose of it;
    // closing the file releases it.
    AddResource(h, 'uInf', 0, reinterpret_cast<const unsigned char*>("\0"));
    UpdateResFile(file);

    ASSERT_TRUE(m_iop->OpenUserInterface());
    window = CLumivastUI::sMainUI;
    // Simple mode is the default. Had the record of the other file been found, the window would
    // have come up in advanced mode.
    EXPECT_TRUE(window->IsSimpleMode());
    // Closed after the check: closing it earlier would take the record out of the chain and leave
    // nothing to test.
    CloseResFile(file);
}

TEST_F(SettingsFileTest, AToneFileSavedThroughTheDialogLoadsBackIntoTheWindows)
{
    window->AdvancedMode();
    ASSERT_TRUE(Tone()->SetToneInfo(EditedTone(), 1, 1));
    // Read back from the windows because the file is compared byte for byte below, and that covers
    // fields ExpectSameTone passes over.
    const SToneInfo edited = WindowsTone();
    ExpectSameTone(edited, EditedTone());

    const fs::path folder = controllertest::Root().home() / "Tones";
    fs::create_directories(folder);
    const fs::path file = folder / "Portrait.adc";
    // More than 600 bytes stand where the 448-byte record will go. A save that wrote over the
    // start without cutting the file would leave a tail, which the size check below would catch.
    std::ofstream(file) << "an older file of the same name, longer than any tone record would be: "
                        << std::string(600, 'x');
    navtest::Reset();
    navtest::Answer save;
    save.folder = SpecOf(folder);
    save.saveName = "Portrait.adc";
    // The answer is queued before the button is pressed, since the dialog runs inside the button's
    // handler and finds its answer there.
    navtest::QueueAnswer(save);
    Tone()->OnToneSaveButton();

    const auto shown = navtest::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Save Tone Settings");
    // The proposed name differs from the "Portrait.adc" the answer gives, so the file found below
    // shows that the name from the dialog was used.
    EXPECT_EQ(shown[0].savedFileName, "Velmora 5710K Settings Colour Tone.adc");
    EXPECT_EQ(fs::file_size(file), 448u);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, ToneFileBytes(edited));
    FInfo finder{};
    FSSpec spec = SpecOf(file);
    ASSERT_EQ(FSpGetFInfo(&spec, &finder), noErr);
    // The Finder type equals the record's kind, and it is one of the two things the open dialog's
    // filter goes by.
    EXPECT_EQ(finder.fdType, kToneInfoColor);
    EXPECT_EQ(Name(Tone()->GetLastAccSpec()), "Portrait.adc");

    // The windows back to neutral, then the file loaded: the windows take it, channels too.
    SToneInfo neutral;
    CAdvTone::GetDefaultToneInfo(neutral);
    // Without this step the windows would already hold the tone, and a load that did nothing would
    // pass.
    ASSERT_TRUE(Tone()->SetToneInfo(neutral, 1, 1));
    std::ofstream(folder / "notes.txt") << "text";
    navtest::Answer open;
    open.listed = {spec, SpecOf(folder / "notes.txt")};
    open.choose = {spec};
    navtest::QueueAnswer(open);
    Tone()->OnToneLoadButton();
    ExpectSameTone(WindowsTone(), edited);
    EXPECT_TRUE(alerts_test::Shown().empty());
    const auto opened = navtest::Shown();
    // The dialogs have been counted since the Reset above, so the save dialog is entry 0 and the
    // load dialog entry 1.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].title, "Load Tone Settings");
    EXPECT_EQ(opened[1].filtered.size(), 2u);
}

TEST_F(SettingsFileTest, ADamagedToneFileIsRefusedWithAMessageAndChangesNothing)
{
    window->AdvancedMode();
    ASSERT_TRUE(Tone()->SetToneInfo(EditedTone(), 1, 1));
    const fs::path folder = controllertest::Root().home() / "Tones";
    fs::create_directories(folder);
    // A complete, well-formed record of the other kind, so it can be refused for its kind alone.
    // The 300-byte file is refused for its length, being short of 448.
    SToneInfo grey;
    CAdvTone::GetDefaultToneInfo(grey);
    grey.kind = kToneInfoGray;
    const std::vector<UInt8> greyBytes = ToneFileBytes(grey);
    const std::vector<UInt8> shortBytes(300, 0);
    for (const auto& [name, content] : {std::pair{"Short.adc", shortBytes}, std::pair{"Grey.adc", greyBytes}}) {
        SCOPED_TRACE(name);
        // Cleared on each pass, so that exactly one alert is expected per file.
        alerts_test::Reset();
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the load reads them.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
        const FSSpec spec = SpecOf(folder / name);
        navtest::Answer open;
        open.listed = {spec};
        open.choose = {spec};
        navtest::QueueAnswer(open);
        Tone()->OnToneLoadButton();
        const auto alerts = alerts_test::Shown();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "This tone file does not fit the current colour mode, or it is damaged.");
        ExpectSameTone(WindowsTone(), EditedTone());
        // The last-used file moves to the chosen one even though its contents were refused; the
        // tone alone stays as it was.
        EXPECT_EQ(Name(Tone()->GetLastAccSpec()), name);
    }
}

}  // namespace settingsfiletest
