// TWAIN as an outside client sees it: sequences of operations through our Data Source Manager on
// the whole driver and the virtual scanner (its clock sped up), each in a tree of its own and
// each ending with the source closed and the manager closed. The program runs with no display
// and not headless either: a window the source wants to show has nowhere to go.
#include "ScanClient.h"
#include "VirtualScannerProbe.h"
#include "platform/events/MacEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using scantest::Client;
namespace fs = std::filesystem;

// The lambda runs while the program's globals are initialised, ahead of the test bodies, so the
// variables are already gone when a source looks for somewhere to show its window. Only that side
// effect matters; the stored true is not read.
[[maybe_unused]] const bool kNoDisplay = [] {
    unsetenv("CARBON_HEADLESS");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();

// A condition of this value makes the test body skip the status question altogether for that step.
constexpr TW_UINT16 kUnchecked = 0xFFFF;
// The two answers differ from the TWRC codes the steps expect, so a check cannot pass by returning
// an ordinary TWRC_SUCCESS, which is 0.
constexpr TW_UINT16 kHolds = 0x7E57; // the answer of a check that holds
constexpr TW_UINT16 kFails = 0x7E58;

// The refCon is the address RegisterCallback put into its record, the session's own vector.
// Messages are appended in the order they arrive, repeats included, which is what CallbacksAre
// compares.
TW_UINT16 ClientCallback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 MSG, TW_MEMREF refCon)
{
    static_cast<std::vector<TW_UINT16>*>(refCon)->push_back(MSG);
    return TWRC_SUCCESS;
}

// One client's session with the source open, and what it has seen.
struct Session {
    // Declared first, because the constructor body asks it for the root of the session's tree.
    Client client;
    // RegisterCallback hands out this vector's address, so the session must stay in place while
    // notifications can still arrive.
    std::vector<TW_UINT16> callbacks;
    // The starting value is not a count a step expects, so a CountIs with no pending-transfers
    // operation before it fails.
    TW_UINT16 lastCount = 0xEEEE;       // of the last pending-transfers operation
    // ImageInfo fills this; OneStrip takes the row size from it and WholeImage the number of rows
    // to expect. Until then it is all zero.
    TW_IMAGEINFO info{};
    UInt32 rows = 0;                    // rows delivered since the last image information
    // The same record must serve every call made for the second application: the manager
    // identifies an application by what it holds, from the open to the close.
    TW_IDENTITY other{};                // a second application of the same process
    fs::path picture;

    // Each sequence builds its own session, so the speeding up is asked for again every time; with
    // no virtual scanner it is skipped. The Scans folder is made here so that the file transfer
    // has a folder to write into.
    Session()
    {
        if (const auto scanner = scantest::TheVirtualScanner())
            scantest::Unpace(*scanner);
        fs::create_directories(client.root().root() / "Scans");
        picture = client.root().root() / "Scans/picture.pict";
    }
    TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)
    {
        return client.Entry(dg, dat, msg, data);
    }
};

using Work = std::function<TW_UINT16(Session&)>;

// One operation and the answer it must give. The functions below only build steps; nothing reaches
// the source until the test body calls work with its session, so whatever a lambda needs beyond
// the session must be captured by value.
struct Step {
    std::string what;
    Work work;
    TW_UINT16 rc;
    TW_UINT16 condition = kUnchecked; // the source's status after the step
    // Needed where the call goes to the manager, or where no open source is there to be asked for
    // its status.
    bool managersCondition = false;   // the manager's status instead
};

// The name also becomes the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// ---- The client's operations ----

Step Enable(bool showUI, TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {showUI ? "enable with the interface" : "enable without the interface",
            [showUI](Session& s) {
                // The record is a local: interface or not, not modal, and no parent window.
                TW_USERINTERFACE ui{TW_BOOL(showUI ? 1 : 0), 0, nullptr};
                return s.Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
            },
            rc, condition};
}
Step EnableUIOnly(TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {"enable the interface only",
            [](Session& s) {
                TW_USERINTERFACE ui{1, 0, nullptr};
                return s.Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
            },
            rc, condition};
}
Step Disable(TW_UINT16 rc = TWRC_SUCCESS, TW_UINT16 condition = kUnchecked)
{
    return {"disable",
            [](Session& s) {
                TW_USERINTERFACE ui{0, 0, nullptr};
                return s.Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            },
            rc, condition};
}
Step CloseSource(TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    // The close is a manager operation on the source's identity, so a refusal is looked up in the
    // manager's status and not in the source's.
    return {"close the source",
            [](Session& s) { return s.client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s.client.source()); },
            rc, condition, true};
}
Step OpenSource()
{
    // Uses the identity the source was closed with. A sequence that closes the source needs this
    // step, or the close at the end of the test would fail.
    return {"open the source again",
            [](Session& s) { return s.client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s.client.source()); },
            TWRC_SUCCESS};
}
Step ImageInfo(TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {"image information",
            [](Session& s) {
                // Reset before the question and whatever its answer, so that the rows counted
                // afterwards belong to the image now described.
                s.rows = 0;
                return s.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &s.info);
            },
            rc, condition};
}
// One memory-transfer call into a buffer of 64 KB, or of `rows` rows (the source may fill it
// with fewer rows).
TW_UINT16 OneStrip(Session& s, UInt32 rows = 0)
{
    // Bits rounded up to whole bytes: 100 pixels of 8 bits give (800 + 7) / 8 = 100 bytes, and 100
    // pixels of 1 bit give 107 / 8 = 13.
    const UInt32 rowBytes = (UInt32(s.info.ImageWidth) * UInt32(s.info.BitsPerPixel) + 7) / 8;
    // Sixteen rows of 100 bytes make a buffer of 1600. With no image information yet, rowBytes is
    // 0 and the 64 KB buffer is used instead of an empty one; the strip asked of a source that is
    // not enabled goes this way.
    std::vector<UInt8> buffer(rows && rowBytes ? rows * rowBytes : 65536);
    TW_IMAGEMEMXFER strip{};
    // The flags say that the application owns the memory and that it is a plain pointer, not a
    // handle. The buffer lives only for this call, and its contents are dropped: the tests count
    // rows, not pixels.
    strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, UInt32(buffer.size()), buffer.data()};
    const TW_UINT16 rc = s.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    // The last strip comes with TWRC_XFERDONE and carries rows too, so both results count. After a
    // failure the record's row count means nothing and is left out.
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE)
        s.rows += strip.Rows;
    return rc;
}
// Sixteen rows of the 50-row image: a strip that is never the last, however far ahead the
// driver is.
Step Strip(TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {"one memory transfer", [](Session& s) { return OneStrip(s, 16); }, rc, condition};
}
// Memory transfers until the image ends; every row of it must have come.
Step WholeImage()
{
    return {"the whole image by memory transfer",
            [](Session& s) {
                TW_UINT16 rc = TWRC_SUCCESS;
                // The limit turns a source that never ends its image into a failed step rather
                // than a hanging program. A failure ends the loop at once.
                for (int call = 0; call < 100000 && rc == TWRC_SUCCESS; ++call)
                    rc = OneStrip(s);
                // An image that ends with too few or too many rows is reported as TWRC_FAILURE,
                // which the step does not expect. This relies on an ImageInfo step before it, with
                // no strip taken in between unless its rows are meant to count.
                return rc == TWRC_XFERDONE && s.rows == UInt32(s.info.ImageLength) ? rc : TW_UINT16(TWRC_FAILURE);
            },
            TWRC_XFERDONE};
}
Step Pending(TW_UINT16 MSG, const char* what, TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {what,
            [MSG](Session& s) {
                // Filled beforehand with a number that is no expected count, and stored even when
                // the operation fails. A CountIs(0) after a refused reset therefore shows that the
                // source itself wrote the zero.
                TW_PENDINGXFERS pending{0xEEEE, {0}};
                const TW_UINT16 result = s.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG, &pending);
                s.lastCount = pending.Count;
                return result;
            },
            rc, condition};
}
Step EndTransfer(TW_UINT16 rc = TWRC_SUCCESS) { return Pending(MSG_ENDXFER, "end of transfer", rc); }
Step ResetTransfers(TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return Pending(MSG_RESET, "reset the pending transfers", rc, condition);
}
// MSG_GET only asks; unlike the end of transfer and the reset it moves nothing on, so the count
// must read the same as before it.
Step PendingCount() { return Pending(MSG_GET, "how many transfers are pending", TWRC_SUCCESS); }
Step Check(std::string what, std::function<bool(Session&)> holds)
{
    // Turns a yes or no into a return code, so that checks and operations run through the same
    // comparison. No condition is set, so the check step itself does not make the test body read
    // the status.
    return {std::move(what), [holds](Session& s) { return holds(s) ? kHolds : kFails; }, kHolds};
}
Step CountIs(TW_UINT16 count)
{
    return Check("the count is " + std::to_string(count), [count](Session& s) { return s.lastCount == count; });
}
// One event call: the result, and the message it handed out.
Step Poll(TW_UINT16 message)
{
    return {"event call handing out " + std::to_string(message),
            [message](Session& s) {
                // An empty event belongs to no window, so the only thing the source can report is
                // a notification it has waiting. The message field starts at a value that is
                // neither MSG_NULL nor a notification, so a source that leaves it alone fails the
                // step.
                EventRecord idle{};
                TW_EVENT event{&idle, 0xEEEE};
                const TW_UINT16 rc = s.Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
                // A wrong message becomes TWRC_FAILURE, which is never the expected code here:
                // that is TWRC_NOTDSEVENT for MSG_NULL and TWRC_DSEVENT for the rest. Both the
                // message and the result must be right.
                return event.TWMessage == message ? rc : TW_UINT16(TWRC_FAILURE);
            },
            message == MSG_NULL ? TW_UINT16(TWRC_NOTDSEVENT) : TW_UINT16(TWRC_DSEVENT)};
}
Step RegisterCallback()
{
    return {"register the callback",
            [](Session& s) {
                TW_CALLBACK callback{};
                callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&ClientCallback);
                // The vector's address travels through the source as a plain number and comes back
                // to ClientCallback as its refCon.
                callback.RefCon = reinterpret_cast<TW_UINTPTR>(&s.callbacks);
                return s.Source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
            },
            TWRC_SUCCESS};
}
Step CallbacksAre(std::vector<TW_UINT16> messages)
{
    // The whole list is compared, order included, and it is never emptied. The same two messages
    // expected again at the end of a scan prove that nothing was sent twice.
    return Check("the callback saw " + std::to_string(messages.size()) + " messages",
                 [messages](Session& s) { return s.callbacks == messages; });
}
// A one-value set, as most clients make it.
Step Set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value, TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {"set capability " + std::to_string(cap),
            [=](Session& s) { return s.client.SetOne(cap, type, value); }, rc, condition};
}
// A set in a record whose container type is conType, holding a one-value's bytes.
Step SetIn(TW_UINT16 conType, TW_UINT16 rc, TW_UINT16 condition)
{
    return {"set the pixel type in container " + std::to_string(conType),
            [conType](Session& s) {
                // The 64 zeroed bytes are more than a one-value needs, so only the declared
                // container type varies between steps. The handle is the client's and is disposed
                // of below whether or not the set was taken.
                TW_CAPABILITY cap{ICAP_PIXELTYPE, conType, NewHandleClear(64)};
                auto* one = reinterpret_cast<TW_ONEVALUE*>(*cap.hContainer);
                one->ItemType = TWTY_UINT16;
                // Colour, while the test body starts in grey, so a CurrentIs after the step tells
                // a set that was taken from one that was refused.
                one->Item = TWPT_RGB;
                const TW_UINT16 result = s.Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
                DisposeHandle(cap.hContainer);
                return result;
            },
            rc, condition};
}
Step CurrentIs(TW_UINT16 cap, UInt32 value)
{
    return Check("capability " + std::to_string(cap) + " reads " + std::to_string(value),
                 [=](Session& s) { return s.client.GetCurrent(cap) == value; });
}
Step Get(TW_UINT16 id, TW_UINT16 rc, TW_UINT16 condition = kUnchecked)
{
    return {"get capability " + std::to_string(id),
            [id](Session& s) {
                // The client names no container; the source chooses one and allocates it, and the
                // client must dispose of it. After a refusal the handle may still be null, hence
                // the test before disposing.
                TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
                const TW_UINT16 result = s.Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
                if (cap.hContainer)
                    DisposeHandle(cap.hContainer);
                return result;
            },
            rc, condition};
}
Step Layout(TW_UINT16 MSG, bool record, TW_UINT16 rc, TW_UINT16 condition)
{
    return {std::string("image layout ") + std::to_string(MSG) + (record ? "" : " without a record"),
            [MSG, record](Session& s) {
                TW_IMAGELAYOUT layout{};
                return s.Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG, record ? &layout : nullptr);
            },
            rc, condition};
}

// ---- What the source's answers say ----

// The 16-bit items of a capability's MSG_GET answer in a container of the given type (none if
// it answers otherwise), and the default index of an enumeration.
struct Items {
    // Left empty when the question fails or the answer comes in another container, so callers must
    // treat an empty list as a failure.
    std::vector<TW_UINT16> items;
    TW_UINT32 defaultIndex = 0;
};
Items ItemsOf(Session& s, TW_UINT16 id, TW_UINT16 conType)
{
    TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
    Items answer;
    if (s.Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) == TWRC_SUCCESS && cap.ConType == conType) {
        const bool array = conType == TWON_ARRAY;
        const auto* e = reinterpret_cast<const TW_ENUMERATION*>(*cap.hContainer);
        const auto* a = reinterpret_cast<const TW_ARRAY*>(*cap.hContainer);
        // The two containers keep their lists at different offsets, since an enumeration has its
        // current and default index ahead of the items. Count and list must therefore be read
        // through the type that was answered.
        answer.items.resize(array ? a->NumItems : e->NumItems);
        // Copies two bytes an item without looking at the item type, so this serves only
        // capabilities with 16-bit values. The copy is taken before the handle is disposed of.
        std::memcpy(answer.items.data(), array ? a->ItemList : e->ItemList, answer.items.size() * sizeof(TW_UINT16));
        answer.defaultIndex = array ? 0 : e->DefaultIndex;
    }
    if (cap.hContainer)
        DisposeHandle(cap.hContainer);
    return answer;
}

// Every capability CAP_SUPPORTEDCAPS lists answers MSG_GET; the feeder's are not listed.
bool EveryListedCapabilityAnswers(Session& s)
{
    const std::vector<TW_UINT16> ids = ItemsOf(s, CAP_SUPPORTEDCAPS, TWON_ARRAY).items;
    // Without this floor an empty list would pass, as the loop would find nothing wrong.
    bool all = ids.size() > 50;
    for (TW_UINT16 id : ids) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        const TW_UINT16 rc = s.Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
        if (cap.hContainer)
            DisposeHandle(cap.hContainer);
        if (rc != TWRC_SUCCESS) {
            // The loop goes on after a failure, so one run names every listed capability that does
            // not answer.
            ADD_FAILURE() << "listed capability " << std::hex << id << " answers " << rc;
            all = false;
        }
    }
    for (TW_UINT16 feeder : {CAP_AUTOFEED, CAP_CLEARPAGE, CAP_DUPLEXENABLED, CAP_FEEDPAGE, CAP_REWINDPAGE})
        all = all && std::find(ids.begin(), ids.end(), feeder) == ids.end();
    return all;
}

bool XferMechOffersEveryTransfer(Session& s)
{
    const Items mechanisms = ItemsOf(s, ICAP_XFERMECH, TWON_ENUMERATION);
    // The order counts as well: default index 2, counted from 0, is TWSX_MEMORY.
    return mechanisms.items == std::vector<TW_UINT16>{TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY} &&
           mechanisms.defaultIndex == 2;
}

Step FileTransfer()
{
    return {"the image by file transfer",
            [](Session& s) {
                FSSpec spec{};
                platform::files::SpecFromPath(s.picture.string(), spec);
                // The name is passed from spec, which stays alive until the call returns; volume
                // and directory say where it belongs. The record goes straight into the transfer
                // call, with no setup step before it.
                TW_SETUPFILEXFER2 setup{spec.name, TWTY_STR64, TWFF_PICT, spec.vRefNum, TW_UINT32(spec.parID)};
                return s.Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &setup);
            },
            TWRC_XFERDONE};
}

// A second application of the same process, with the manager open for it.
Step OtherApplicationOpensTheManager()
{
    return {"a second application opens the manager",
            [](Session& s) {
                SetTwString(s.other.ProductName, "Other Application");
                s.other.ProtocolMajor = TWON_PROTOCOLMAJOR;
                return DSM_Entry(&s.other, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
            },
            TWRC_SUCCESS};
}

// ---- The sequences ----

// The first steps of a scan without the interface, of the small area at 50 dpi in grey.
std::vector<Step> Scan(std::vector<Step> after = {})
{
    // The image has come but its transfer is not yet ended, so the steps in after must end it and
    // disable the source, as FullScan does. Otherwise the close at the end of the test is refused.
    std::vector<Step> steps = {Enable(false, TWRC_SUCCESS), ImageInfo(TWRC_SUCCESS), WholeImage()};
    steps.insert(steps.end(), after.begin(), after.end());
    return steps;
}
// Flattens the parts in their order, so that single steps in braces and whole scans can be mixed
// in one sequence.
std::vector<Step> Join(std::vector<std::vector<Step>> parts)
{
    std::vector<Step> steps;
    for (auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}
// A whole scan from state 4 back to state 4.
std::vector<Step> FullScan() { return Scan({EndTransfer(), CountIs(0), Disable()}); }

// Each sequence starts with the source open and not enabled, and must come back to that for the
// final close. Many add a FullScan to show that the source still works after what was refused or
// broken off. In the expected conditions, TWCC_SEQERROR stands for an operation in the wrong state
// and TWCC_BADVALUE for a bad record or container.
const Sequence kSequences[] = {
    {"CloseWhileEnabledIsRefusedAndTheSourceStaysUsable",
     Join({{Enable(false, TWRC_SUCCESS), CloseSource(TWRC_FAILURE, TWCC_OPERATIONERROR),
            CloseSource(TWRC_FAILURE, TWCC_OPERATIONERROR), ImageInfo(TWRC_SUCCESS), WholeImage(), EndTransfer(),
            CloseSource(TWRC_FAILURE, TWCC_OPERATIONERROR), Disable()},
           FullScan()})},
    {"EndOfTransferWithCountZeroEndsTheTransfers",
     Join({Scan({EndTransfer(), CountIs(0), PendingCount(), CountIs(0), ImageInfo(TWRC_FAILURE, TWCC_SEQERROR),
                 Strip(TWRC_FAILURE, TWCC_SEQERROR), Disable()}),
           FullScan()})},
    {"ResetEndsTheTransfersBeforeOrDuringTheImage",
     Join({{Enable(false, TWRC_SUCCESS), ImageInfo(TWRC_SUCCESS), ResetTransfers(TWRC_SUCCESS), CountIs(0),
            ImageInfo(TWRC_FAILURE, TWCC_SEQERROR), Strip(TWRC_FAILURE, TWCC_SEQERROR), PendingCount(), CountIs(0),
            Disable()},
           {Enable(false, TWRC_SUCCESS), ImageInfo(TWRC_SUCCESS), Strip(TWRC_SUCCESS), ResetTransfers(TWRC_SUCCESS),
            Strip(TWRC_FAILURE, TWCC_SEQERROR), Disable()},
           FullScan()})},
    // The Part's answer: disabling from the transfer-ready state (or in the middle of an image)
    // gives the source back in state 4.
    {"DisableAfterTheTransferReadyOrDuringTheImageGivesStateFour",
     Join({{Enable(false, TWRC_SUCCESS), Disable(), Set(CAP_INDICATORS, TWTY_BOOL, 0, TWRC_SUCCESS)},
           {Enable(false, TWRC_SUCCESS), ImageInfo(TWRC_SUCCESS), Strip(TWRC_SUCCESS), Disable(),
            Set(CAP_INDICATORS, TWTY_BOOL, 0, TWRC_SUCCESS)},
           FullScan()})},
    // The close request comes from inside the enable, right after the transfer-ready (the
    // Part's answer), and each message once.
    {"CallbackClientGetsEachNotificationOnceByItsCallback",
     Join({{RegisterCallback(), Enable(false, TWRC_SUCCESS), CallbacksAre({MSG_XFERREADY, MSG_CLOSEDSREQ}),
            Poll(MSG_NULL)},
           {ImageInfo(TWRC_SUCCESS), WholeImage(), EndTransfer(), Poll(MSG_NULL), Disable(),
            CallbacksAre({MSG_XFERREADY, MSG_CLOSEDSREQ})}})},
    {"PollingClientGetsEachNotificationOnceTheCloseRequestAfterTheLastTransfer",
     {Enable(false, TWRC_SUCCESS), Poll(MSG_XFERREADY), Poll(MSG_NULL), ImageInfo(TWRC_SUCCESS), WholeImage(),
      Poll(MSG_NULL), EndTransfer(), Poll(MSG_CLOSEDSREQ), Poll(MSG_NULL), Disable(), Poll(MSG_NULL)}},
    // No display: the window cannot be shown, and the source stays open and not enabled (a set
    // is taken in state 4 only).
    {"ARefusedEnableLeavesTheSourceOpenAndNotEnabled",
     Join({{Enable(true, TWRC_FAILURE, TWCC_OPERATIONERROR), Set(CAP_INDICATORS, TWTY_BOOL, 0, TWRC_SUCCESS),
            EnableUIOnly(TWRC_FAILURE, TWCC_OPERATIONERROR), Set(CAP_INDICATORS, TWTY_BOOL, 0, TWRC_SUCCESS)},
           FullScan()})},
    {"EveryCapabilityInTheSupportedListAnswers",
     {Check("every listed capability answers", EveryListedCapabilityAnswers),
      Get(CAP_AUTOFEED, TWRC_FAILURE, TWCC_BADCAP)}},
    {"ResetOfASourceNotEnabledIsRefusedAndEnablesNothing",
     Join({{ResetTransfers(TWRC_FAILURE, TWCC_SEQERROR), CountIs(0), Set(CAP_INDICATORS, TWTY_BOOL, 0, TWRC_SUCCESS),
            Strip(TWRC_FAILURE, TWCC_SEQERROR)},
           FullScan()})},
    // Not a TWAIN container at all: a bad value. A container the capability does not take is
    // the Part's TWRC_CHECKSTATUS.
    {"SetInAnUnknownContainerIsABadValue",
     {SetIn(0x99, TWRC_FAILURE, TWCC_BADVALUE), SetIn(TWON_DONTCARE16, TWRC_FAILURE, TWCC_BADVALUE),
      CurrentIs(ICAP_PIXELTYPE, TWPT_GRAY), SetIn(TWON_ARRAY, TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION),
      CurrentIs(ICAP_PIXELTYPE, TWPT_GRAY), SetIn(TWON_ONEVALUE, TWRC_SUCCESS, kUnchecked),
      CurrentIs(ICAP_PIXELTYPE, TWPT_RGB)}},
    {"AnotherApplicationCannotReadOrClearThisOnesStatus",
     {Get(0x7777, TWRC_FAILURE), OtherApplicationOpensTheManager(),
      {"the other application asks this one's source",
       [](Session& s) {
           // The refused Get before this leaves its condition unread, because reading a status
           // clears it and a later check wants it still there. If the source writes anything into
           // this record, the step returns TWRC_SUCCESS and so fails.
           TW_STATUS status{0xEEEE, 0};
           const TW_UINT16 rc = DSM_Entry(&s.other, &s.client.source(), DG_CONTROL, DAT_STATUS, MSG_GET, &status);
           return status.ConditionCode == 0xEEEE ? rc : TW_UINT16(TWRC_SUCCESS);
       },
       TWRC_FAILURE},
      Check("the other application is told the destination is not its own",
            [](Session& s) {
                // With no destination the question goes to the manager, which answers for the
                // application that asks: the refusal just before is the other one's own.
                TW_STATUS status{};
                DSM_Entry(&s.other, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
                return status.ConditionCode == TWCC_BADDEST;
            }),
      Check("this application's condition is still there, once",
            [](Session& s) { return s.client.Condition() == TWCC_BADCAP && s.client.Condition() == TWCC_SUCCESS; }),
      {"the other application closes the manager",
       [](Session& s) { return DSM_Entry(&s.other, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr); },
       TWRC_SUCCESS}}},
    {"StatusOfASourceNotOpenIsABadDestination",
     {CloseSource(TWRC_SUCCESS),
      {"status of the closed source",
       [](Session& s) {
           // Only the return code counts here; the reason is then asked of the manager, as the
           // source is closed.
           TW_STATUS status{0xEEEE, 0};
           return s.Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
       },
       TWRC_FAILURE, TWCC_BADDEST, true},
      OpenSource(), Get(ICAP_XRESOLUTION, TWRC_SUCCESS)}},
    {"ImageLayoutOutOfStateOrWithoutARecordFails",
     {Enable(false, TWRC_SUCCESS), Layout(MSG_RESET, false, TWRC_FAILURE, TWCC_SEQERROR),
      Layout(MSG_RESET, true, TWRC_FAILURE, TWCC_SEQERROR), Layout(MSG_GETDEFAULT, false, TWRC_FAILURE, TWCC_BADVALUE),
      Layout(MSG_GETDEFAULT, true, TWRC_SUCCESS, kUnchecked), Disable(),
      Layout(MSG_RESET, false, TWRC_FAILURE, TWCC_BADVALUE),
      {"identity without a record",
       [](Session& s) { return s.client.Manager(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr); }, TWRC_FAILURE,
       TWCC_BADVALUE, true}}},
    {"FileTransferIsNegotiatedAndServed",
     {Check("ICAP_XFERMECH offers native, file and memory", XferMechOffersEveryTransfer),
      Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE, TWRC_SUCCESS), CurrentIs(ICAP_XFERMECH, TWSX_FILE),
      Enable(false, TWRC_SUCCESS), ImageInfo(TWRC_SUCCESS), FileTransfer(), EndTransfer(), CountIs(0),
      Check("the picture was written", [](Session& s) { return fs::file_size(s.picture) > 512; }), Disable()}},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace. Without it
// a failing test would show the sequence as raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class OutsideClient : public ::testing::TestWithParam<Sequence> {};

// Opens the source, sets the small grey area, then runs the steps in order against one session.
// Later steps depend on the state earlier ones left, so the first failure in the output is the one
// to look at.
TEST_P(OutsideClient, Sequence)
{
    Session s;
    ASSERT_TRUE(s.client.Open()) << s.client.m_openCondition;
    scantest::SmallArea(s.client, TWPT_GRAY, 8);
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.what);
        // EXPECT and not ASSERT: after a wrong answer the rest still runs, and the source and
        // manager are still closed below.
        EXPECT_EQ(step.work(s), step.rc);
        // The status is asked right after the step, before another operation can replace it, and
        // only where a condition is given, since asking clears it.
        if (step.condition != kUnchecked) {
            EXPECT_EQ(step.managersCondition ? s.client.ManagerCondition() : s.client.Condition(), step.condition);
        }
    }
    const auto [source, manager] = s.client.CloseSourceAndManager();
    EXPECT_EQ(source, TWRC_SUCCESS) << "the source closes";
    EXPECT_EQ(manager, TWRC_SUCCESS) << "the manager closes";
}

// The table's names replace the running numbers, so one sequence can be chosen by name in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Sequences, OutsideClient, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

} // namespace
