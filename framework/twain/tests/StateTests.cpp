// The operation handlers and the TWAIN states through Sollary's DS_Entry (built into this
// program), with the state-test framework: the real protocol manager and handlers over a test
// double of the source controller that answers as this program's script says.
#include "entry/SingleUserGuard.h"
#include "entry/tests/SollaryTestRoot.h"
#include "framework/twain/CIop.h"
#include "framework/twain/tests/IopTestScript.h"
#include "framework/twain/tests/NotifyTestScript.h"
#include "platform/core/MacMemory.h"
#include "platform/twain/TwainStrings.h"
#include "framework/twain/UTwHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Drives the source through its one entry point as a client would, and checks the return code, the
// stored condition, the state and the order of controller calls. A test fills in the shared
// script, brings a connection to a state, sends an operation and then reads back what the double
// recorded. The fixture holds the client and source identities and the helpers for this; the
// script is one object for the whole program, so it has to be reset between cases. A table test
// covers the operations state by state, and the later tests follow single behaviours in depth. The
// framework loads with the first operation and unloads with the close, so each case must end
// closed before the next begins.
extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF data);

namespace {

IopTestScript sScript;

} // namespace

// C linkage and default visibility keep this name findable from a library loaded at run time. It
// hands out the address of the one script, so tests assign new contents to that object and a
// pointer taken earlier stays good.
extern "C" __attribute__((visibility("default"))) IopTestScript* KorvexIopTestScript()
{
    return &sScript;
}

namespace {

using namespace sollarytest;
using sollary::GuardHeldByThisProcess;

constexpr int kClosed = 0; // the framework is unloaded: no state to read
// Expected conditionAtDestruction when no controller was ever made, as in a close from state 3:
// nothing writes the field, so it keeps the value of a fresh script.
constexpr TW_UINT16 kUnseen = 0xFFFF;
constexpr TW_UINT16 kCapUIOffMode = 0x800A;
constexpr TW_UINT16 kCapColorMode = 0x8001;
constexpr TW_UINT16 kCapFilmMode = 0x841A;

// A one-value container of a short item, as a client makes it.
Handle OneValue(TW_UINT16 itemType, TW_UINT32 item)
{
    // The caller owns the handle and has to dispose of it: SetCap does so after the call, and
    // Records does so in its destructor.
    Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
    auto* one = reinterpret_cast<TW_ONEVALUE*>(*h);
    one->ItemType = itemType;
    one->Item = item;
    return h;
}

// A one-value item is a plain 32-bit word, while a fixed-point number is a struct of two 16-bit
// halves. Copying the bytes keeps the struct's layout in memory on any byte order, so 300 is sent
// and compared bit for bit as whole part 300 and fraction 0.
TW_UINT32 Fix32Word(double value)
{
    const TW_FIX32 fix = UTwHelper::FloatToFix32(value);
    TW_UINT32 word;
    std::memcpy(&word, &fix, sizeof word);
    return word;
}

class StateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root();
        InstallSollary();
        // The framework has to be in place before the first operation, because that operation
        // loads it. A test that wants another one installs it over this before it calls Entry.
        InstallFramework(KORVEX_STATES_FRAMEWORK);
        alerts_test::Reset();
        // The script outlives the fixture, so answers and records left by the previous test are
        // dropped here.
        sScript = IopTestScript{};
        SetClient("Velmora Project", "Tests", "State Test");
    }
    void TearDown() override
    {
        // Closing comes first: the loaded framework and the guard belong to the process, not to
        // the fixture, and would pass into the next test. A test may therefore end in whatever
        // state it has reached.
        Finish();
        EXPECT_FALSE(FrameworkLoaded());
        std::filesystem::remove_all(Root().root() / "var");
    }

    void SetClient(const char* manufacturer, const char* family, const char* product)
    {
        // The whole identity is cleared before the names are written, so nothing of a former
        // client remains in it. Tests that change the client do so before Reach, so that the
        // connection is opened under the new name.
        m_client = TW_IDENTITY{};
        SetTwString(m_client.Manufacturer, manufacturer);
        SetTwString(m_client.ProductFamily, family);
        SetTwString(m_client.ProductName, product);
    }
    TW_UINT16 Entry(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data)
    {
        return DS_Entry(&m_client, DG, DAT, MSG, data);
    }
    TW_UINT16 Condition()
    {
        // The odd starting value shows up if the source leaves the condition unwritten. Reading
        // also clears the stored condition, so a second read does not repeat the first answer; a
        // test that needs the code must keep it or check it at once.
        TW_STATUS status{0xEEEE, 0};
        EXPECT_EQ(Entry(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    std::pair<TW_UINT16, TW_UINT16> Poll(EventRecord* event = nullptr)
    {
        // Without an event this only asks for a waiting message. The starting value of TWMessage
        // differs from MSG_NULL, so a source that does not write the field is noticed.
        TW_EVENT twEvent{event, 0xEEEE};
        const TW_UINT16 rc = Entry(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
        return {rc, twEvent.TWMessage};
    }
    // The protocol manager's state, read by the double while it handles a script event: 3 when
    // the framework is open without a source controller, kClosed when it is not loaded.
    int State()
    {
        // This has to be asked before the event is sent: an operation on an unloaded source would
        // load the framework and turn kClosed into 3.
        if (!FrameworkLoaded())
            return kClosed;
        NotifyTestScript look{'NONE'};
        EventRecord event = ScriptEvent(look);
        Poll(&event);
        // The double writes stateAfter only when a controller exists to receive the event. A value
        // still at -1 therefore means the framework is loaded with no controller, which is state
        // 3.
        return look.stateAfter == -1 ? 3 : look.stateAfter;
    }
    void Raise(uint32_t code, void* data)
    {
        // Script, event and data live on the stack, which is enough because the event is handled
        // before Poll returns.
        NotifyTestScript script{code, data};
        EventRecord event = ScriptEvent(script);
        Poll(&event);
    }
    void Drain()
    {
        // At most eight messages are taken, so a source that keeps on answering with messages
        // fails a later check instead of hanging the run.
        for (int i = 0; i < 8 && Poll().second != MSG_NULL; ++i) {
        }
    }
    TW_UINT16 Open() { return Entry(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source); }
    // Ends the connection as a client must: an enabled source closes once it is disabled.
    void Finish()
    {
        // The order matters, since an enabled source refuses the close. Both answers are ignored
        // so that this can be called in any state: in 3 and 4 the disable is refused and changes
        // nothing, and the close still unloads the framework.
        Disable();
        Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    }
    TW_UINT16 Enable(bool showUI)
    {
        // ModalUI starts at 1 so that the check for 0 proves the source wrote it. The check also
        // runs when the enable is refused, so the field must be written on failure too.
        TW_USERINTERFACE ui{TW_BOOL(showUI ? 1 : 0), 1, nullptr};
        const TW_UINT16 rc = Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        EXPECT_EQ(ui.ModalUI, 0);
        return rc;
    }
    TW_UINT16 Disable()
    {
        TW_USERINTERFACE ui{};
        return Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    TW_UINT16 SetCap(TW_UINT16 id, TW_UINT16 itemType, TW_UINT32 item)
    {
        TW_CAPABILITY cap{id, TWON_ONEVALUE, OneValue(itemType, item)};
        const TW_UINT16 rc = Entry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        // The container stays the client's after a set, so it is freed here whether the set was
        // accepted or refused.
        DisposeHandle(cap.hContainer);
        return rc;
    }
    // The current value of a one-value, enumeration or range capability.
    TW_UINT32 CurrentValue(TW_UINT16 id)
    {
        TW_CAPABILITY cap{id, 0, nullptr};
        EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
        // A missing container gives a value that no test expects, so the comparison in the caller
        // fails instead of a null handle being read.
        if (!cap.hContainer)
            return 0xDEADBEEF;
        // A short value comes back in both halves of the item: 1 reads as 0x00010001. Expected
        // values for short capabilities have to be written that way.
        const TW_UINT32 item = reinterpret_cast<TW_ONEVALUE*>(*cap.hContainer)->Item;
        DisposeHandle(cap.hContainer);
        return item;
    }
    // Brings a fresh connection into the state: 3 by a first operation other than the open
    // (the framework is loaded, no source controller), then open, enable with or without the
    // interface, and a 'CLOS' with an exit record for 8 (cancelled) and 9 (failed). Pending
    // messages and the stored condition are cleared and the double's records emptied.
    void Reach(int state)
    {
        // This is the first operation of the connection and loads the framework without making a
        // controller, which is all that state 3 needs.
        Poll();
        if (state >= 4) {
            // A failed ASSERT in this helper leaves only the helper; the calling test carries on,
            // and its later checks then fail as well.
            ASSERT_EQ(Open(), TWRC_SUCCESS);
        }
        if (state == 5) {
            ASSERT_EQ(Enable(true), TWRC_SUCCESS);
        }
        if (state >= 6) {
            // States 8 and 9 are reached through 6, so they share this enable without the
            // interface.
            ASSERT_EQ(Enable(false), TWRC_SUCCESS);
        }
        if (state >= 8) {
            // -128 is the Mac's code for a user's cancel and -108 its code for lack of memory. The
            // first leads to state 8, the second to 9.
            SExitDriverInfo exit{1, SInt16(state == 8 ? -128 : -108), 0};
            Raise('CLOS', &exit);
        }
        Drain();
        Condition();
        ASSERT_EQ(State(), state);
        // Emptied last, so that Calls afterwards holds only what the test itself causes. The other
        // script fields are left alone, and answers set before Reach still apply after it.
        sScript.calls[0] = 0;
    }
    // Names stand in call order, each followed by a space, so an expected string has to end with a
    // space too.
    std::string Calls() const { return sScript.calls; }

    TW_IDENTITY m_client{};
    TW_IDENTITY m_source{};
};

// Every operation of the table in every state the protocol manager keeps.
struct Cell {
    TW_UINT16 rc;
    TW_UINT16 condition; // for a closing operation: the condition when the controller was freed
    // The state after the operation; kClosed means the framework must be unloaded by then.
    int state;
};
// The order is that of the cells in each table row: the cell at index i belongs to the state at
// index i. Changing one means changing the other.
constexpr int kStates[] = {3, 4, 5, 6, 8, 9};
constexpr TW_UINT16 S = TWRC_SUCCESS, F = TWRC_FAILURE, C = TWRC_CANCEL;
constexpr TW_UINT16 SEQ = TWCC_SEQERROR;

Cell Ok(int state) { return {S, 0, state}; }
// The return code is a parameter because a sequence error does not go with failure alone: after a
// cancel the transfers answer TWRC_CANCEL with it, and the memory set-up in state 8 even answers
// TWRC_SUCCESS.
Cell Seq(TW_UINT16 rc, int state) { return {rc, SEQ, state}; }

// The records an operation gets: fresh for each call.
struct Records {
    TW_CAPABILITY cap{TWON_DONTCARE16, 0, nullptr};
    TW_EVENT event{};
    TW_PENDINGXFERS pending{7, {0}};
    TW_SETUPMEMXFER setup{};
    TW_STATUS status{};
    // Asks for the interface, so an accepted enable from state 4 ends in 5 and not in 6.
    TW_USERINTERFACE ui{1, 0, nullptr};
    TW_IMAGEINFO info{};
    // A layout of one inch square at the origin: an empty frame scans nothing and is refused.
    TW_IMAGELAYOUT layout{{{0, 0}, {0, 0}, {1, 0}, {1, 0}}, 0, 0, 0};
    TW_IMAGEMEMXFER memory{};
    TW_HANDLE native = nullptr;
    TW_SETUPFILEXFER2 file{};
    TW_IDENTITY identity{};
    // Frees the container whichever side made it: the one built for a set, or the one the source
    // returned from a get. The operation must leave the handle in cap either way.
    ~Records()
    {
        if (cap.hContainer)
            DisposeHandle(cap.hContainer);
    }
};

struct Operation {
    const char* name;
    TW_UINT32 DG;
    TW_UINT16 DAT, MSG;
    // Picks and prepares the record for the operation. It is a function, not a pointer, because
    // the record does not exist until the loop makes a fresh Records for the call.
    void* (*data)(Records&);
    Cell cells[6]; // states 3, 4, 5, 6, 8, 9
};

void* CapabilityRecord(Records& r)
{
    // No container goes in with a get or a reset; the source supplies one, and Records frees it.
    r.cap = TW_CAPABILITY{CAP_INDICATORS, TWON_DONTCARE16, nullptr};
    return &r.cap;
}
void* CapabilitySetRecord(Records& r)
{
    r.cap = TW_CAPABILITY{CAP_INDICATORS, TWON_ONEVALUE, OneValue(TWTY_BOOL, 1)};
    return &r.cap;
}

// Runs every row from six starting states, 168 connections in all, each opened afresh so that no
// cell depends on the one before.
TEST_F(StateTest, EveryOperationInEveryStateAnswersByTheState)
{
    const int X = kClosed;
    // In the disable row, states 3 and 4 expect a failure with a sequence error and no move, and
    // the other four expect success and state 4. A row needs all six cells: one left out is filled
    // with zeros and reads as a success that unloads the framework.
    const Operation operations[] = {
        {"capability get", DG_CONTROL, DAT_CAPABILITY, MSG_GET, CapabilityRecord,
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"capability current", DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, CapabilityRecord,
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"capability default", DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, CapabilityRecord,
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"capability reset", DG_CONTROL, DAT_CAPABILITY, MSG_RESET, CapabilityRecord,
         {Seq(F, 3), Ok(4), Seq(F, 5), Seq(F, 6), Seq(F, 8), Seq(F, 9)}},
        {"capability set", DG_CONTROL, DAT_CAPABILITY, MSG_SET, CapabilitySetRecord,
         {Seq(F, 3), Ok(4), Seq(F, 5), Seq(F, 6), Seq(F, 8), Seq(F, 9)}},
        {"process event", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT,
         [](Records& r) -> void* { return &r.event; },
         {{TWRC_NOTDSEVENT, 0, 3}, {TWRC_NOTDSEVENT, 0, 4}, {TWRC_NOTDSEVENT, 0, 5},
          {TWRC_NOTDSEVENT, 0, 6}, {TWRC_NOTDSEVENT, 0, 8}, {TWRC_NOTDSEVENT, 0, 9}}},
        {"end of transfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER,
         [](Records& r) -> void* { return &r.pending; },
         // The double answers no transfers left: back to 5.
         {Seq(F, 3), Seq(F, 4), Seq(F, 5), Ok(5), Seq(C, 5), Seq(F, 5)}},
        {"pending get", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET,
         [](Records& r) -> void* { return &r.pending; },
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        // A source not enabled has nothing to reset, and stays as it is.
        {"pending reset", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET,
         [](Records& r) -> void* { return &r.pending; },
         {Seq(F, 3), Seq(F, 4), Ok(5), Ok(5), Ok(5), Ok(5)}},
        {"memory set-up", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET,
         [](Records& r) -> void* { return &r.setup; },
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Seq(S, 8), Seq(F, 9)}},
        {"status", DG_CONTROL, DAT_STATUS, MSG_GET, [](Records& r) -> void* { return &r.status; },
         {Ok(3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS,
         [](Records& r) -> void* { return &r.ui; },
         {Seq(F, 3), Seq(F, 4), Ok(4), Ok(4), Ok(4), Ok(4)}},
        {"enable", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS,
         [](Records& r) -> void* { return &r.ui; },
         {Seq(F, 3), Ok(5), Seq(F, 5), Seq(F, 6), Seq(F, 8), Seq(F, 9)}},
        {"enable interface only", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY,
         [](Records& r) -> void* { return &r.ui; },
         {Seq(F, 3), Ok(5), Ok(5), Ok(5), Seq(F, 8), Seq(F, 9)}},
        {"image information", DG_IMAGE, DAT_IMAGEINFO, MSG_GET,
         [](Records& r) -> void* { return &r.info; },
         {Seq(F, 3), Seq(F, 4), Seq(F, 5), Ok(6), Seq(C, 8), Seq(F, 9)}},
        {"layout get", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET,
         [](Records& r) -> void* { return &r.layout; },
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Seq(F, 8), Seq(F, 9)}},
        {"layout default", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT,
         [](Records& r) -> void* { return &r.layout; },
         {Seq(F, 3), Ok(4), Ok(5), Ok(6), Seq(F, 8), Seq(F, 9)}},
        {"layout reset", DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET,
         [](Records& r) -> void* { return &r.layout; },
         {Seq(F, 3), Ok(4), Seq(F, 5), Seq(F, 6), Seq(F, 8), Seq(F, 9)}},
        {"layout set", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET,
         [](Records& r) -> void* { return &r.layout; },
         {Seq(F, 3), Ok(4), Seq(F, 5), Seq(F, 6), Seq(F, 8), Seq(F, 9)}},
        {"memory transfer", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET,
         [](Records& r) -> void* { return &r.memory; },
         {Seq(F, 3), Seq(F, 4), Seq(F, 5), {TWRC_XFERDONE, 0, 6}, Seq(C, 8), Seq(F, 9)}},
        {"native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET,
         [](Records& r) -> void* { return &r.native; },
         {Seq(F, 3), Seq(F, 4), Seq(F, 5), {TWRC_XFERDONE, 0, 6}, Seq(C, 8), Seq(F, 9)}},
        {"file transfer", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET,
         [](Records& r) -> void* { return &r.file; },
         {Seq(F, 3), Seq(F, 4), Seq(F, 5), {TWRC_XFERDONE, 0, 6}, Seq(C, 8), Seq(F, 9)}},
        // An enabled source refuses to close and stays open in its state.
        {"close", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS,
         [](Records& r) -> void* { return &r.identity; },
         {{F, kUnseen, X}, {S, 0, X}, {F, TWCC_OPERATIONERROR, 5}, {F, TWCC_OPERATIONERROR, 6},
          {F, TWCC_OPERATIONERROR, 8}, {F, TWCC_OPERATIONERROR, 9}}},
        {"identity", DG_CONTROL, DAT_IDENTITY, MSG_GET,
         [](Records& r) -> void* { return &r.identity; },
         {Ok(3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"open", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS,
         [](Records& r) -> void* { return &r.identity; },
         {Ok(4), {F, 0, X}, {F, 0, X}, {F, 0, X}, {F, 0, X}, {F, 0, X}}},
        {"progress procedure", DG_CONTROL, 0x8001, 0x8001, [](Records&) -> void* { return nullptr; },
         {Ok(3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"cancel procedure", DG_CONTROL, 0x8001, 0x8002, [](Records&) -> void* { return nullptr; },
         {Ok(3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
        {"event procedure", DG_CONTROL, 0x8001, 0x8003, [](Records&) -> void* { return nullptr; },
         {Ok(3), Ok(4), Ok(5), Ok(6), Ok(8), Ok(9)}},
    };
    // Adding or removing a row means changing this number as well, so a row cannot drop out
    // unnoticed.
    static_assert(std::size(operations) == 28, "every row of the operation table");

    for (const Operation& op : operations) {
        for (int i = 0; i < 6; ++i) {
            const int state = kStates[i];
            const Cell& want = op.cells[i];
            SCOPED_TRACE(std::string(op.name) + " in state " + std::to_string(state));
            // Reset for every cell, or conditionAtDestruction from an earlier close would still be
            // there when this one is read.
            sScript = IopTestScript{};
            Reach(state);
            Records records;
            EXPECT_EQ(Entry(op.DG, op.DAT, op.MSG, op.data(records)), want.rc);
            // These are the closes from states 3 and 4, and also an open on a source already open,
            // which fails and takes the whole connection down.
            if (want.state == kClosed) {
                EXPECT_FALSE(FrameworkLoaded());
                // The framework is gone by now, so the condition it held is taken from what the
                // double noted while the controller was being freed.
                EXPECT_EQ(sScript.conditionAtDestruction, want.condition);
                EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS) << "a closed source answers itself";
            } else {
                // Read before State, which sends an operation of its own.
                EXPECT_EQ(Condition(), want.condition);
                EXPECT_EQ(State(), want.state);
            }
            // Returns the process to the unloaded state, so that the next Reach starts with a
            // first operation.
            Finish();
        }
    }
}

// One complete scan in the order a client makes it: states 4, 6, 5, 4 and then closed, with the
// controller calls checked at each step.
TEST_F(StateTest, OpenNegotiateEnableWithoutInterfaceDisableAndClose)
{
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // The guard comes with the open and has to be given up by the close, as the end of this test
    // checks.
    EXPECT_TRUE(GuardHeldByThisProcess());
    EXPECT_EQ(Calls(), "Construct Initialize SetupCapabilities ");
    EXPECT_EQ(TwString(m_source.Manufacturer), "TARVO") << "the source's identity written back";
    EXPECT_EQ(State(), 4);

    // Negotiation in state 4 reaches the store.
    EXPECT_EQ(SetCap(ICAP_XRESOLUTION, TWTY_FIX32, Fix32Word(300)), TWRC_SUCCESS);
    EXPECT_EQ(CurrentValue(ICAP_XRESOLUTION), Fix32Word(300));
    TW_CAPABILITY reset{ICAP_XRESOLUTION, 0, nullptr};
    ASSERT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_SUCCESS);
    ASSERT_NE(reset.hContainer, nullptr);
    EXPECT_EQ(reinterpret_cast<TW_ONEVALUE*>(*reset.hContainer)->Item, Fix32Word(75));
    DisposeHandle(reset.hContainer);
    EXPECT_EQ(CurrentValue(ICAP_XRESOLUTION), Fix32Word(75)) << "the reset is kept";
    // An array capability answers its list to current and default requests.
    for (TW_UINT16 MSG : {MSG_GETCURRENT, MSG_GETDEFAULT}) {
        // The same list must come back as an array for both requests, although other capabilities
        // answer them with a single value.
        TW_CAPABILITY list{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG, &list), TWRC_SUCCESS) << MSG;
        EXPECT_EQ(list.ConType, TWON_ARRAY) << MSG;
        ASSERT_NE(list.hContainer, nullptr) << MSG;
        // Only a lower bound, so adding a capability does not break the test.
        EXPECT_GT(reinterpret_cast<TW_ARRAY*>(*list.hContainer)->NumItems, 10u) << MSG;
        DisposeHandle(list.hContainer);
    }
    TW_CAPABILITY unknown{0x7777, 0, nullptr};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &unknown), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADCAP);

    // Emptied so that the next comparison covers the enable alone.
    sScript.calls[0] = 0;
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(Calls(), "Enable SetUIOffCapabilities ");
    EXPECT_EQ(CurrentValue(kCapUIOffMode), 0x00010001u);
    EXPECT_EQ(CurrentValue(CAP_XFERCOUNT), 0x00010001u) << "one image, in both halves";
    // The transfer-ready waits for the client; the close request follows the last transfer.
    EXPECT_EQ(Poll(), std::make_pair(TW_UINT16(TWRC_DSEVENT), TW_UINT16(MSG_XFERREADY)));
    // The second poll finds nothing: the close request must not reach the client before its image
    // has been transferred.
    EXPECT_EQ(Poll(), std::make_pair(TW_UINT16(TWRC_NOTDSEVENT), TW_UINT16(MSG_NULL)));
    EXPECT_EQ(State(), 6);
    EXPECT_EQ(SetCap(ICAP_XRESOLUTION, TWTY_FIX32, Fix32Word(600)), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);

    // One image: information, one strip, the end of the transfer with the count used up.
    TW_IMAGEINFO info{};
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 100);
    TW_IMAGEMEMXFER strip{};
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_XFERDONE);
    // What the double answers to the end of the transfer: no images left and a used-up count.
    sScript.pendingCount = 0;
    sScript.xferCountAtEnd = 0;
    // Starts at 9, so a count of 0 afterwards can only have been written by the source.
    TW_PENDINGXFERS pending{9, {0}};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    // A returned count of 0 moves the source from 6 to 5 and releases the close request to the
    // client.
    EXPECT_EQ(Poll(), std::make_pair(TW_UINT16(TWRC_DSEVENT), TW_UINT16(MSG_CLOSEDSREQ)));
    EXPECT_EQ(State(), 5);

    sScript.calls[0] = 0;
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    // The settings are saved here because the client has already been given the close request. A
    // disable before that leaves SaveUIFile out.
    EXPECT_EQ(Calls(), "SaveUIFile CloseUserInterface Disable ");
    EXPECT_EQ(State(), 4);

    sScript.calls[0] = 0;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    EXPECT_EQ(Calls(), "CloseDriver Destroy ");
    // The state has already gone back to 3 when the controller is freed.
    EXPECT_EQ(sScript.stateAtDestruction, 3);
    EXPECT_FALSE(sScript.storeAtDestruction) << "the store goes before the controller";
    EXPECT_FALSE(FrameworkLoaded());
    EXPECT_FALSE(GuardHeldByThisProcess());
}

TEST_F(StateTest, AnEnabledSourceRefusesToCloseAndStaysUsable)
{
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    // The refusal must come before anything is taken down: the controller still exists and the
    // guard is still held.
    EXPECT_EQ(sScript.destroyed, 0);
    EXPECT_TRUE(GuardHeldByThisProcess());
    EXPECT_EQ(State(), 6) << "still open, still enabled";
    // Disabled, it closes; everything goes.
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    EXPECT_EQ(sScript.destroyed, 1);
    EXPECT_FALSE(FrameworkLoaded());
    EXPECT_FALSE(GuardHeldByThisProcess());
    // The next connection starts from the beginning.
    sScript = IopTestScript{};
    // A second open in the same process shows that the close left nothing behind to block it.
    // TearDown closes this connection.
    EXPECT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(State(), 4);
}

// The product's framework in a root where no scanner is plugged in: its source controller finds
// none, says so once, and the open fails and lets the scanner go.
TEST_F(StateTest, TheProductFrameworkRefusesTheOpenWithoutItsScannerAndLetsTheScannerGo)
{
    // Takes the place of the framework from SetUp. It works because no operation has been sent
    // yet, so nothing is loaded.
    InstallFramework(KORVEX_FRAMEWORK);
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_FALSE(FrameworkLoaded());
    EXPECT_FALSE(GuardHeldByThisProcess());
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(Calls(), "") << "the test double is not in the product";
}

// No poll is made after the enable, so the client has not received the close request. The disable
// then closes the window and the controller without saving the settings, unlike in the full scan
// above.
TEST_F(StateTest, DisableKeepsTheSettingsOfASourceThatAskedToBeClosed)
{
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    sScript.calls[0] = 0;
    EXPECT_EQ(Disable(), TWRC_SUCCESS) << "the close request is still waiting";
    EXPECT_EQ(Calls(), "CloseUserInterface Disable ");
}

// An open that fails at any step must undo itself: controller closed and freed, framework
// unloaded, guard released. A failed Initialize also skips SetupCapabilities.
TEST_F(StateTest, FailedOpensFreeWhatTheyMade)
{
    struct Case {
        SInt16 initialize;
        SInt16 setup;
        // The condition code of the exception the double throws from SetupCapabilities; 0 throws
        // none.
        TW_UINT16 throws;
        const char* calls;
        TW_UINT16 condition;
    };
    // Each failure stores its cause: a missing file, no scanner, memory, the exception's own.
    const Case cases[] = {
        {-43, 0, 0, "Construct Initialize CloseDriver Destroy ", TWCC_OPERATIONERROR},
        {1, 0, 0, "Construct Initialize CloseDriver Destroy ", TWCC_CHECKDEVICEONLINE},
        {0, -108, 0, "Construct Initialize SetupCapabilities CloseDriver Destroy ",
         TWCC_LOWMEMORY},
        {0, 0, TWCC_BADVALUE, "Construct Initialize SetupCapabilities CloseDriver Destroy ",
         TWCC_BADVALUE},
    };
    for (const Case& c : cases) {
        sScript = IopTestScript{};
        sScript.initialize = c.initialize;
        sScript.setupCapabilities = c.setup;
        sScript.setupCapabilitiesThrows = c.throws;
        // Open is called directly as the first operation, not through Reach, which would assert
        // that it succeeds.
        EXPECT_EQ(Open(), TWRC_FAILURE) << c.calls;
        EXPECT_EQ(Calls(), c.calls);
        // The cause must already be stored when the controller is freed. It also has to outlive
        // the framework, as the next status request is answered after the unload.
        EXPECT_EQ(sScript.conditionAtDestruction, c.condition);
        EXPECT_FALSE(FrameworkLoaded());
        EXPECT_FALSE(GuardHeldByThisProcess());
        EXPECT_EQ(Condition(), c.condition) << "the closed source tells why the open failed";
        EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS) << "once";
    }
}

// Two cases enable with the interface and two without. Without it, -128 from the controller
// becomes a cancel and -108 a failure, but both store the same condition and fall back to state 4.
TEST_F(StateTest, EnableAnswersTheControllersFailures)
{
    struct Case {
        const char* what;
        bool showUI;
        SInt16 enable;
        // False makes the double fail to open its window.
        bool openUI;
        SInt16 uiOff;
        TW_UINT16 rc, condition;
        int state;
    };
    // A refused enable leaves the source open and not enabled, what the enable took given back.
    const Case cases[] = {
        {"controller refuses", true, -43, true, 0, F, TWCC_OPERATIONERROR, 4},
        {"no window", true, 0, false, 0, F, TWCC_OPERATIONERROR, 4},
        {"user declines without interface", false, 0, true, -128, C, TWCC_OPERATIONERROR, 4},
        {"failure without interface", false, 0, true, -108, F, TWCC_OPERATIONERROR, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sScript = IopTestScript{};
        // These answers can be set before Reach because going to state 4 opens the source but does
        // not enable it.
        sScript.enable = c.enable;
        sScript.openUserInterface = c.openUI;
        sScript.uiOffCapabilities = c.uiOff;
        Reach(4);
        EXPECT_EQ(Enable(c.showUI), c.rc);
        EXPECT_EQ(Condition(), c.condition);
        EXPECT_EQ(State(), c.state);
        // The controller was enabled before the step that failed, so it has to be disabled again.
        // The spaces on both sides match the whole name, with another call before it.
        EXPECT_NE(Calls().find(" Disable "), std::string::npos) << Calls();
        EXPECT_EQ(Poll().second, MSG_NULL) << "no scan was started";
        // Open, not enabled: it closes at once.
        EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
        // The source is closed already; this leaves the process unloaded for the next case,
        // whatever the checks above found.
        Finish();
    }
}

// The film panel: enabled without the interface, the user starts the scan in the window.
TEST_F(StateTest, FilmPanelGetsTheWindowAndTheScanSetUp)
{
    Reach(4);
    // Both settings have to be made in state 4, as the source refuses them once it is enabled.
    ASSERT_EQ(SetCap(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), TWRC_SUCCESS);
    ASSERT_EQ(SetCap(kCapFilmMode, TWTY_UINT16, 4), TWRC_SUCCESS);
    EXPECT_EQ(Enable(false), TWRC_SUCCESS);
    // The window is opened even though the client asked for no interface, and the values for a
    // scan without interface are set after that.
    EXPECT_EQ(Calls(), "Enable OpenUserInterface SetUIOffCapabilities ");
    EXPECT_EQ(CurrentValue(kCapUIOffMode), 0x00010001u);
    EXPECT_EQ(Poll().second, MSG_NULL) << "no scan started yet";
    // An enable without interface normally ends in 6. Here the source waits in 5 until the user
    // starts the scan.
    EXPECT_EQ(State(), 5);

    // Without the interface the source counts as ready to transfer, while it is enabled.
    sScript.calls[0] = 0;
    TW_IMAGEINFO info{};
    // In an ordinary state 5 this request is a sequence error. Here it is passed to the controller
    // and moves the source to 6.
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(Calls(), "GetImageInfo ");
    EXPECT_EQ(State(), 6);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    sScript.calls[0] = 0;
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    // The source's own figure, given without asking the controller.
    EXPECT_EQ(setup.Preferred, 65536u);
    EXPECT_EQ(Calls(), "") << "once disabled it is an open source like any other";
    EXPECT_EQ(State(), 4);
}

TEST_F(StateTest, TheMakersApplicationGetsNoCloseRequest)
{
    // The client is named before Reach, so the connection is opened under this identity.
    SetClient("Tarvo", "Scanning", "Velmora Toolbox");
    Reach(4);
    EXPECT_EQ(Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(Poll().second, MSG_XFERREADY);
    EXPECT_EQ(Poll().second, MSG_NULL);
    EXPECT_EQ(State(), 6);
    // Its own modal window, if any, comes back to the front.
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    EXPECT_EQ(State(), 4);
}

// Starts from state 6, where showing the window is still allowed, and checks two refusals: no
// record at all, and a controller that cannot show its window.
TEST_F(StateTest, EnableInterfaceOnlyShowsTheWindow)
{
    Reach(6);
    EXPECT_EQ(Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    sScript.showUserInterface = -23;
    TW_USERINTERFACE ui{1, 1, nullptr};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_FAILURE);
    // The field started at 1, so the source writes it even when the call fails.
    EXPECT_EQ(ui.ModalUI, 0);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(State(), 6) << "a window that cannot be shown leaves the source as it was";
    EXPECT_NE(Calls().find("ShowUserInterface"), std::string::npos);
}

TEST_F(StateTest, MemorySetUpSizes)
{
    // Differs from the source's own 65536, so the answers below show which side gave them.
    sScript.setupMemPreferred = 32768;
    Reach(4);
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 4096u);
    EXPECT_EQ(setup.MaxBufSize, 65536u);
    EXPECT_EQ(setup.Preferred, 65536u);
    EXPECT_EQ(Calls(), "") << "the controller is not asked before the source is enabled";

    Enable(true);
    // Cleared so that figures left from the first request cannot satisfy the checks.
    setup = TW_SETUPMEMXFER{};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 4096u);
    EXPECT_EQ(setup.Preferred, 32768u) << "the controller's answer";
}

TEST_F(StateTest, ACancelledScanAnswersCancelUntilDisabled)
{
    // The first strip asked for answers with a cancel, which takes the source from 6 to 8 in the
    // middle of a transfer.
    sScript.strips[0] = {TWRC_CANCEL, 0};
    Reach(6);
    TW_IMAGEMEMXFER strip{};
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_CANCEL);
    EXPECT_EQ(State(), 8);
    // The cancel itself stores no condition. Only the requests made after it are sequence errors,
    // and they still return TWRC_CANCEL.
    EXPECT_EQ(Condition(), 0);

    sScript.calls[0] = 0;
    TW_IMAGEINFO info{};
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_CANCEL);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_CANCEL);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    TW_HANDLE picture = nullptr;
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture), TWRC_CANCEL);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    // The missing record does not matter here: the state is judged first, so the answer is a
    // cancel and not the bad value that state 6 gives.
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_CANCEL);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Calls(), "DelImagePctTmpFile DelImagePctTmpFile ")
        << "no transfer reaches the controller; the picture file is deleted around the native one";

    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    EXPECT_EQ(State(), 4);
}

// An answer from the controller decides the state: a cancel leads to 8 and a failure to 9,
// whichever request it came from.
TEST_F(StateTest, ControllerFailuresMoveTheState)
{
    struct Case {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        TW_UINT16 rc;
        int state;
    };
    const Case cases[] = {
        {DG_IMAGE, DAT_IMAGEINFO, C, 8},
        {DG_IMAGE, DAT_IMAGEINFO, F, 9},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, F, 9},
        {DG_IMAGE, DAT_IMAGEFILEXFER, C, 8},
        {DG_IMAGE, DAT_IMAGEMEMXFER, F, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.DAT) + " answering " + std::to_string(c.rc));
        sScript = IopTestScript{};
        // All three answers are set alike because only the one belonging to the case's request is
        // asked for. The memory transfer takes its answer from the strips instead.
        sScript.imageInfo = sScript.nativeXfer = sScript.fileXfer = c.rc;
        sScript.strips[0] = {c.rc, 0};
        Reach(6);
        Records records;
        // Each request expects its own record type behind the untyped pointer, so the record has
        // to match the DAT.
        void* data = c.DAT == DAT_IMAGEINFO       ? static_cast<void*>(&records.info)
                     : c.DAT == DAT_IMAGEMEMXFER  ? static_cast<void*>(&records.memory)
                     : c.DAT == DAT_IMAGENATIVEXFER ? static_cast<void*>(&records.native)
                                                   : static_cast<void*>(&records.file);
        EXPECT_EQ(Entry(c.DG, c.DAT, MSG_GET, data), c.rc);
        EXPECT_EQ(State(), c.state);
        Finish();
    }
}

TEST_F(StateTest, EndOfTransferMovesByTheCountItReturns)
{
    // Whatever CAP_XFERCOUNT reads afterwards, the client acts on the count it is given.
    struct Case {
        TW_UINT16 count;
        SInt32 xferCount;
        int state;
    };
    // Counts 2 and 1 stay in 6, the second although the capability reads 0. Count 0 goes to 5,
    // even where the capability reads -1 or 3.
    for (const Case& c : {Case{2, 1, 6}, Case{1, 0, 6}, Case{0, -1, 5}, Case{0, 3, 5},
                          Case{0, 0, 5}}) {
        SCOPED_TRACE(std::to_string(c.count) + " left, CAP_XFERCOUNT " +
                     std::to_string(c.xferCount));
        sScript = IopTestScript{};
        Reach(6);
        sScript.pendingCount = c.count;
        sScript.xferCountAtEnd = c.xferCount;
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, c.count);
        EXPECT_EQ(State(), c.state);
        Finish();
    }
}

// When the controller fails at the end of a transfer, the client must not be left expecting more
// images. The two that the script still holds are reported as 0, and the source goes from 6 to 5.
TEST_F(StateTest, AFailedEndOfTransferEndsTheTransfers)
{
    Reach(6);
    sScript.pendingCount = 2;
    sScript.pendingXfer = -1;
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(State(), 5);

    // A reset that fails in state 5 reports the error and leaves the state as it is.
    sScript.pendingReset = -1;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(State(), 5);
}

TEST_F(StateTest, AFileTransferWithoutItsSetUpRecordIsRefused)
{
    Reach(6);
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(State(), 6) << "the transfer may still be made";
    EXPECT_EQ(Calls(), "") << "the controller is not asked";
    TW_SETUPFILEXFER2 file{};
    // The refusal used nothing up: the same transfer succeeds once a record is given.
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &file), TWRC_XFERDONE);
}

TEST_F(StateTest, EmptyStripsAreRepeatedForTheClientsThatNeedIt)
{
    struct Case {
        const char* manufacturer;
        const char* family;
        const char* product;
        // What the client should see from a single request: the rows it receives, and how many
        // times the controller was asked for a strip.
        TW_UINT32 rows;
        int calls;
    };
    const Case cases[] = {
        {"Apple Computer", "Direct-Connect", "TWAINBridge", 5, 3},
        {"Velmora Project", "Tests", "State Test", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        sScript = IopTestScript{};
        // Two empty strips, then one of 5 rows. TWAINBridge gets the 5 rows after three calls to
        // the controller; the ordinary client gets the first empty strip after one call.
        sScript.strips[0] = sScript.strips[1] = {TWRC_SUCCESS, 0};
        sScript.strips[2] = {TWRC_SUCCESS, 5};
        // Neither case may get this far. Asking past the first strip with rows would show in the
        // number taken and in the return code.
        sScript.strips[3] = {TWRC_XFERDONE, 2};
        sScript.stripCount = 4;
        SetClient(c.manufacturer, c.family, c.product);
        Reach(6);
        TW_IMAGEMEMXFER strip{};
        EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_SUCCESS);
        EXPECT_EQ(strip.Rows, c.rows);
        EXPECT_EQ(sScript.stripsTaken, c.calls);
        Finish();
    }
}

TEST_F(StateTest, TwainBridgeColourScanWithoutInterfaceIsCancelled)
{
    SetClient("Apple Computer", "Direct-Connect", "TWAINBridge");
    Reach(4);
    // Set in state 4, before the enable, since later it would be refused.
    ASSERT_EQ(SetCap(kCapColorMode, TWTY_UINT32, 2), TWRC_SUCCESS);
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    Drain();
    TW_IMAGEINFO info{};
    // The script asks for no cancel here, and its plain answer to this request is success, so the
    // cancel comes from the source's own rule for this client.
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_CANCEL);
    EXPECT_EQ(State(), 8);
}

TEST_F(StateTest, PixelFlavorStaysNegotiableForMicrosoftClients)
{
    SetClient("Microsoft Corporation", "Imaging", "Scan Wizard");
    // State 5 is chosen because the source refuses a set there to other clients.
    Reach(5);
    EXPECT_EQ(SetCap(ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_VANILLA), TWRC_SUCCESS);
    EXPECT_EQ(CurrentValue(ICAP_PIXELFLAVOR), 0x00010001u);
    // The exception does not open up negotiation as a whole: another capability is still refused
    // to the same client.
    EXPECT_EQ(SetCap(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

TEST_F(StateTest, ImageLayoutIsTheCurrentFrame)
{
    Reach(4);
    TW_IMAGELAYOUT layout{};
    // Whole inches: the frame is kept in whole pixels at the resolution (75 dpi).
    layout.Frame = {UTwHelper::FloatToFix32(1), UTwHelper::FloatToFix32(1), UTwHelper::FloatToFix32(4), UTwHelper::FloatToFix32(6)};
    // A number the source must not echo: the answers below carry 1 for document, page and frame.
    layout.DocumentNumber = 9;
    ASSERT_EQ(Entry(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    // The default and reset requests are expected to answer with the frame just set, as the plain
    // get does.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETDEFAULT, MSG_RESET}) {
        TW_IMAGELAYOUT answer{};
        ASSERT_EQ(Entry(DG_IMAGE, DAT_IMAGELAYOUT, msg, &answer), TWRC_SUCCESS) << msg;
        // Compared byte for byte, which holds because whole inches at 75 dpi are whole pixels: 4
        // inches make 300 pixels and convert back exactly.
        EXPECT_EQ(std::memcmp(&answer.Frame, &layout.Frame, sizeof layout.Frame), 0) << msg;
        EXPECT_EQ(answer.DocumentNumber, 1u);
        EXPECT_EQ(answer.PageNumber, 1u);
        EXPECT_EQ(answer.FrameNumber, 1u);
    }
    Enable(true);
    TW_IMAGELAYOUT untouched{};
    // The 7 shows that a refused reset leaves the client's record unwritten.
    untouched.DocumentNumber = 7;
    EXPECT_EQ(Entry(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &untouched), TWRC_FAILURE);
    EXPECT_EQ(untouched.DocumentNumber, 7u);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

} // namespace
