// File choosers answered by script: the callbacks see the dialog's life in order, custom
// control calls act on it, and the reply carries 'fss ' descriptors.
#include "UITestSupport.h"

#include "platform/files/MacFiles.h"
#include "platform/ui/Navigation.h"
#include "testsupport/TempRoot.h"

#include <cstring>
#include <fstream>

using namespace uitests;

namespace {

// Written in hex because a quoted literal of four question marks ends in a trigraph before C++17.
constexpr OSType kUnknownType = 0x3F3F3F3F;  // four question marks
constexpr OSType kAnyCreator = 0x2A2A2A2A;   // four asterisks

// Supplies a temporary directory and helpers that create real items in it. GoogleTest builds a new
// fixture object for each test, so the two tests do not share this member.
class Navigation : public UITest {
protected:
    testsupport::TempRoot root;

    // Intermediate directories are made as needed and an existing one is accepted, so
    // "Tones/Older" works after "Tones". The resulting spec carries the last component as its
    // name.
    FSSpec Folder(const char* name)
    {
        std::filesystem::create_directories(root.root() / name);
        return Spec(root.root() / name);
    }
    // The unnamed stream is closed at the end of its statement, so the one-byte file is on disk
    // before Spec looks it up. The parent folder must exist already, because opening the stream
    // does not create it.
    FSSpec File(const std::filesystem::path& path)
    {
        std::ofstream(path) << "x";
        return Spec(path);
    }
    // Goes from path to FSRef to FSSpec, which needs an item that exists. The checks are
    // non-fatal, so after a failure the test carries on with whatever is in spec.
    static FSSpec Spec(const std::filesystem::path& path)
    {
        FSRef ref{};
        FSSpec spec{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        EXPECT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
        return spec;
    }
};

// What SaveEvents saw, kept for the test to inspect after the dialog ends. selectName starts at 1,
// which is not noErr, so the later check fails if the start message never came.
struct SaveCallbacks {
    std::vector<NavEventCallbackMessage> seen;
    WindowRef window = nullptr;
    OSErr selectName = 1;
    AEDescList selection{typeNull, nullptr};
};

// ud must point to a SaveCallbacks that outlives the dialog call. Messages are recorded in arrival
// order, before any handling.
void SaveEvents(NavEventCallbackMessage msg, NavCBRecPtr parms, void* ud)
{
    auto* s = static_cast<SaveCallbacks*>(ud);
    s->seen.push_back(msg);
    if (msg == kNavCBStart) {
        s->window = parms->window;
        // Select the whole name, as the driver does when the dialog starts.
        ControlEditTextSelectionRec sel{0, SInt16(-32768)};
        s->selectName = NavCustomControl(parms->context, kNavCtlSelectEditFileName, &sel);
    }
    if (msg == kNavCBEvent) {
        EXPECT_EQ(parms->eventData.eventDataParms.event->what, nullEvent);
    }
}

TEST_F(Navigation, ScriptedSaveAnswersThroughTheCallbacks)
{
    FSSpec folder = Folder("Scans");
    navtest::Answer answer;
    answer.folder = folder;
    answer.saveName = "slide-01.tif";
    // These become the two kNavCBEvent entries between start and accept in the expected sequence.
    answer.idleEvents = 2;
    navtest::QueueAnswer(answer);

    NavDialogOptions options{};
    ASSERT_EQ(NavGetDefaultDialogOptions(&options), noErr);
    EXPECT_EQ(options.dialogOptionFlags, kNavDefaultNavDlogOptions);
    options.dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
    // Nine bytes are the length byte and eight letters; the literal's terminator is left out
    // because the length byte ends the string.
    std::memcpy(options.savedFileName, "\x08untitled", 9);
    std::memcpy(options.windowTitle, "\x04Save", 5);
    SaveCallbacks cb;
    NavReplyRecord reply{};
    ASSERT_EQ(NavPutFile(nullptr, &reply, &options, SaveEvents, kUnknownType, kAnyCreator, &cb), noErr);

    // Comparing the whole vector fixes the order as well as the set of messages, so a repeated or
    // extra one fails too.
    std::vector<NavEventCallbackMessage> expected = {kNavCBStart, kNavCBEvent, kNavCBEvent, kNavCBAccept, kNavCBTerminate};
    EXPECT_EQ(cb.seen, expected);
    EXPECT_EQ(cb.selectName, noErr);
    EXPECT_NE(cb.window, nullptr);
    EXPECT_FALSE(IsValidWindowPtr(cb.window));  // gone with the dialog
    ASSERT_TRUE(reply.validRecord);
    EXPECT_FALSE(reply.replacing);
    SInt32 count = 0;
    AECountItems(&reply.selection, &count);
    ASSERT_EQ(count, 1);
    FSSpec saved{};
    AEKeyword key = 0;
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSS, &key, &type, &saved, sizeof saved, &size), noErr);
    EXPECT_EQ(type, typeFSS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(saved.name + 1), saved.name[0]), "slide-01.tif");
    // The FSSpec names the file inside the folder chosen.
    FSSpec again{};
    // fnfErr means that the parent directory was found and the file was not: the dialog names the
    // file but does not create it.
    EXPECT_EQ(FSMakeFSSpec(saved.vRefNum, saved.parID, saved.name, &again), fnfErr);
    // The reply owns its selection list, so it is released before the record is reused for the
    // next dialog.
    NavDisposeReply(&reply);

    auto shown = navtest::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Save");
    EXPECT_EQ(shown[0].savedFileName, "untitled");
    EXPECT_EQ(shown[0].fileType, kUnknownType);
    EXPECT_EQ(shown[0].fileCreator, kAnyCreator);
    EXPECT_EQ(shown[0].controls, std::vector<NavCustomControlMessage>{kNavCtlSelectEditFileName});

    // Saving over an existing file reports the replacement; cancelling answers -128.
    File(root.root() / "Scans" / "slide-01.tif");
    // The same answer is queued again; the one difference is that the file now exists, which turns
    // replacing from false to true.
    navtest::QueueAnswer(answer);
    ASSERT_EQ(NavPutFile(nullptr, &reply, &options, nullptr, kUnknownType, kAnyCreator, nullptr), noErr);
    EXPECT_TRUE(reply.replacing);
    NavDisposeReply(&reply);
    navtest::Answer cancel;
    cancel.accept = false;
    navtest::QueueAnswer(cancel);
    SaveCallbacks cb2;
    EXPECT_EQ(NavPutFile(nullptr, &reply, &options, SaveEvents, kUnknownType, kAnyCreator, &cb2), userCanceledErr);
    EXPECT_FALSE(reply.validRecord);
    // Looks at the last message but one, since one more message follows the cancel.
    EXPECT_EQ(cb2.seen[cb2.seen.size() - 2], kNavCBCancel);
    // Nothing scripted: nobody answers, so the dialog is cancelled.
    EXPECT_EQ(NavPutFile(nullptr, &reply, &options, nullptr, kUnknownType, kAnyCreator, nullptr), userCanceledErr);
}

// Entry n of asked and of folders come from the same filter call. A selectionCount of -1 means
// that no selection has been read. One object serves three dialogs, so the vectors keep growing
// and are compared after the first alone.
struct OpenCallbacks {
    std::vector<std::pair<std::string, NavFilterModes>> asked;
    std::vector<bool> folders;
    SInt32 selectionCount = -1;
    NavActionState state = kNavNormalState;
};

// Records the item before deciding, so rejected items show up in asked as well. Folders pass
// whatever their name: "Older" is kept, "warm.tone" matches, "notes.txt" is hidden. The search
// accepts ".tone" anywhere in the name, not just at the end.
Boolean OnlyTones(AEDesc* item, void* info, void* ud, NavFilterModes mode)
{
    auto* cb = static_cast<OpenCallbacks*>(ud);
    EXPECT_EQ(item->descriptorType, typeFSS);
    FSSpec spec{};
    AEGetDescData(item, &spec, sizeof spec);
    auto* fi = static_cast<NavFileOrFolderInfo*>(info);
    std::string name(reinterpret_cast<char*>(spec.name + 1), spec.name[0]);
    cb->asked.push_back({name, mode});
    cb->folders.push_back(fi->isFolder);
    return fi->isFolder || name.find(".tone") != std::string::npos;
}

// Acts on idle events, while the dialog is still open. The selection list it obtains belongs to
// the caller and is disposed once counted. The action state is sent again on each idle event, so
// it is in place before the accept is tried.
void OpenEvents(NavEventCallbackMessage msg, NavCBRecPtr parms, void* ud)
{
    auto* cb = static_cast<OpenCallbacks*>(ud);
    if (msg == kNavCBEvent) {
        AEDescList sel{typeNull, nullptr};
        if (NavCustomControl(parms->context, kNavCtlGetSelection, &sel) == noErr) {
            AECountItems(&sel, &cb->selectionCount);
            AEDisposeDesc(&sel);
        }
        NavActionState s = cb->state;
        NavCustomControl(parms->context, kNavCtlSetActionState, &s);
    }
}

// The answers leave idleEvents at its default, and the selection count and the refused accept both
// depend on OpenEvents getting at least one idle event.
TEST_F(Navigation, OpenDialogFiltersItemsAndHonoursTheActionState)
{
    FSSpec folder = Folder("Tones");
    FSSpec tone = File(root.root() / "Tones" / "warm.tone");
    FSSpec other = File(root.root() / "Tones" / "notes.txt");
    FSSpec sub = Folder("Tones/Older");
    navtest::Answer answer;
    answer.folder = folder;
    answer.listed = {tone, other, sub};
    answer.recents = {tone};
    answer.choose = {tone};
    navtest::QueueAnswer(answer);
    OpenCallbacks cb;
    NavReplyRecord reply{};
    ASSERT_EQ(NavGetFile(nullptr, &reply, nullptr, OpenEvents, nullptr, OnlyTones, nullptr, &cb), noErr);
    // Three listed items and one recent item make four filter calls. "warm.tone" is in both lists
    // and is asked about twice, the second time in recents mode.
    ASSERT_EQ(cb.asked.size(), 4u);
    EXPECT_EQ(cb.asked[3], (std::pair<std::string, NavFilterModes>{"warm.tone", kNavFilteringRecents}));
    EXPECT_EQ(cb.folders, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(cb.selectionCount, 1);
    EXPECT_TRUE(reply.validRecord);
    auto msgs = navtest::Shown()[0].messages;
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), kNavCBOpenSelection), msgs.end());
    NavDisposeReply(&reply);

    // An item the filter hides cannot be chosen.
    answer.choose = {other};
    navtest::QueueAnswer(answer);
    EXPECT_EQ(NavGetFile(nullptr, &reply, nullptr, OpenEvents, nullptr, OnlyTones, nullptr, &cb), userCanceledErr);

    // "Don't open" set by the callback refuses the accept.
    answer.choose = {tone};
    navtest::QueueAnswer(answer);
    // OpenEvents reads this from cb during the dialog, so it must be set before the call. The pick
    // passes the filter, which leaves the state as the reason for the cancel.
    cb.state = kNavDontOpenState;
    EXPECT_EQ(NavGetFile(nullptr, &reply, nullptr, OpenEvents, nullptr, OnlyTones, nullptr, &cb), userCanceledErr);
    EXPECT_EQ(navtest::Shown().back().actionState, kNavDontOpenState);

    // Choosing a folder answers the folder.
    navtest::Answer folderAnswer;
    folderAnswer.choose = {sub};
    navtest::QueueAnswer(folderAnswer);
    ASSERT_EQ(NavChooseFolder(nullptr, &reply, nullptr, nullptr, nullptr, nullptr), noErr);
    FSSpec chosen{};
    AEKeyword key = 0;
    DescType type = 0;
    Size size = 0;
    AEGetNthPtr(&reply.selection, 1, typeFSS, &key, &type, &chosen, sizeof chosen, &size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chosen.name + 1), chosen.name[0]), "Older");
    NavDisposeReply(&reply);
    EXPECT_GE(NavLibraryVersion(), 0x02000000u);
    // Without a dialog context there is nothing to act on, and the call must report an error.
    EXPECT_EQ(NavCustomControl(nullptr, kNavCtlGetSelection, nullptr), paramErr);
}

}  // namespace
