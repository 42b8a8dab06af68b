// The commander chain: commands and keys travel up from the target, attachments on the way can
// take them, the duty states follow target switches, latent subs bring the old target back,
// and commanders that go leave the chain sound. Also the event dispatcher's routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/powerplant/LAction.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LEventDispatcher.h"

namespace {

// The commanders write their calls here in order. Tests compare the whole list, so an extra call
// fails them just as a missing one does.
std::vector<std::string> gTrail;

// A commander that logs each hook before it decides anything, so the trail also shows those that
// were asked and passed the request on. What it does not handle goes to the LCommander method,
// which takes it further up the chain.
class Cmdr : public LCommander {
public:
    Cmdr(std::string name, LCommander* super, CommandT handles = 0)
        : LCommander(super), m_name(std::move(name)), m_handles(handles)
    {
    }
    ~Cmdr() override { gTrail.push_back("~" + m_name); }
    Boolean ObeyCommand(CommandT command, void* param) override
    {
        gTrail.push_back(m_name + " obey " + std::to_string(command));
        if (command == m_handles)
            return true;
        return LCommander::ObeyCommand(command, param);
    }
    Boolean HandleKeyPress(const EventRecord& event) override
    {
        gTrail.push_back(m_name + " key " + std::string(1, char(event.message & charCodeMask)));
        // Zero means that no key is handled. Without the first test, a key event with character
        // code 0 would match it and be taken.
        if (keyHandled && char(event.message & charCodeMask) == keyHandled)
            return true;
        return LCommander::HandleKeyPress(event);
    }
    void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark,
                           Str255 name) override
    {
        if (command == m_handles)
            enabled = true;
        else
            LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
    }
    Boolean AllowDontBeTarget(LCommander*) override { return !refuseToLeave; }
    Boolean AttemptQuitSelf(SInt32) override
    {
        gTrail.push_back(m_name + " quit?");
        return !refuseQuit;
    }
    void BeTarget() override { gTrail.push_back(m_name + " be target"); }
    void DontBeTarget() override { gTrail.push_back(m_name + " not target"); }
    void PutOnDuty(LCommander*) override { gTrail.push_back(m_name + " on duty"); }
    void TakeOffDuty() override { gTrail.push_back(m_name + " off duty"); }

    char keyHandled = 0;
    bool refuseToLeave = false;
    bool refuseQuit = false;

private:
    std::string m_name;
    CommandT m_handles;
};

class CommanderTest : public ::testing::Test {
protected:
    CommanderTest()
    {
        gTrail.clear();
        // top -> window A -> field A1, A2; top -> window B -> field B1
        top = new Cmdr("top", nullptr, 'Scan');
        LCommander::SetTopCommander(top);
        a = new Cmdr("A", top, cmd_Close);
        a1 = new Cmdr("A1", a);
        a2 = new Cmdr("A2", a);
        b = new Cmdr("B", top);
        b1 = new Cmdr("B1", b);
        // Clears again after the tree is built, so that a test's trail holds only what the test
        // causes. The first clear drops the destructor lines left by the test before.
        gTrail.clear();
    }
    ~CommanderTest() override
    {
        // Commanders own their sub-commanders, so deleting the top takes down all that is left of
        // the tree. A test may delete a branch itself, but must not use pointers into it
        // afterwards.
        delete top;
        EXPECT_EQ(LCommander::GetTarget(), nullptr);
        EXPECT_EQ(LCommander::GetTopCommander(), nullptr);
    }
    static EventRecord Key(char c, EventModifiers modifiers = 0)
    {
        EventRecord event{};
        event.what = keyDown;
        // The cast to UInt8 keeps a character above 127 from being sign-extended into the upper
        // bytes of the message.
        event.message = UInt8(c);
        event.modifiers = modifiers;
        return event;
    }
    Cmdr *top, *a, *a1, *a2, *b, *b1;
};

TEST_F(CommanderTest, CommandsTravelUpTheChain)
{
    struct Case {
        const char* what;
        CommandT command;
        bool handled;
        // The commands appear as numbers: 'Scan' is 0x5363616E = 1399021934, and cmd_Close is 4.
        // For msg_TabSelect, 201, the trail stops at A1 because the LCommander method answers it
        // there and does not pass it up.
        std::vector<std::string> trail;
    } cases[] = {
        {"handled by the window", cmd_Close, true, {"A1 obey 4", "A obey 4"}},
        {"handled at the top", 'Scan', true,
         {"A1 obey 1399021934", "A obey 1399021934", "top obey 1399021934"}},
        {"nobody handles it", 10, false, {"A1 obey 10", "A obey 10", "top obey 10"}},
        {"tab query answered by the target", msg_TabSelect, true, {"A1 obey 201"}},
    };
    LCommander::SwitchTarget(a1);
    for (const Case& c : cases) {
        gTrail.clear();
        EXPECT_EQ(bool(LCommander::GetTarget()->ProcessCommand(c.command)), c.handled) << c.what;
        EXPECT_EQ(gTrail, c.trail) << c.what;
    }
}

TEST_F(CommanderTest, KeysTravelUpAndAttachmentsCanTakeThem)
{
    LCommander::SwitchTarget(a1);
    gTrail.clear();
    a->keyHandled = 'w';
    EXPECT_TRUE(a1->ProcessKeyPress(Key('w')));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 key w", "A key w"}));
    gTrail.clear();
    EXPECT_FALSE(a1->ProcessKeyPress(Key('x')));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 key x", "A key x", "top key x"}));

    // A key attachment on the window that swallows the key: the top never sees it.
    gTrail.clear();
    auto* swallow = new LAttachment(msg_KeyPress, false);
    a->AddAttachment(swallow);
    // A swallowed key counts as handled, hence true. The attachment comes before the window's own
    // HandleKeyPress, so the trail lacks "A key x" as well as the top's line.
    EXPECT_TRUE(a1->ProcessKeyPress(Key('x')));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 key x"}));

    // Command attachments see the command number as their message.
    gTrail.clear();
    top->AddAttachment(new LAttachment('Scan', false));
    EXPECT_TRUE(a1->ProcessCommand('Scan'));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 obey 1399021934", "A obey 1399021934"}));
}

TEST_F(CommanderTest, CommandStatusComesFromTheChain)
{
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    a1->ProcessCommandStatus(cmd_Close, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled);
    // Set to true beforehand, so that the false below can only have been written by the chain.
    enabled = true;
    a1->ProcessCommandStatus(cmd_Print, enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled);  // the top disables what nobody enables
}

TEST_F(CommanderTest, DutyFollowsTheTarget)
{
    EXPECT_TRUE(LCommander::SwitchTarget(a1));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"top on duty", "A on duty", "A1 on duty",
                                                 "A1 be target"}));
    EXPECT_TRUE(top->IsOnDuty() && a->IsOnDuty() && a1->IsOnDuty());
    EXPECT_FALSE(b->IsOnDuty());

    gTrail.clear();
    LCommander::SwitchTarget(b1);
    // Duty is taken off from the old target upward and put on from above downward. The top is
    // common to both branches, so it stays on duty and has no line here.
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 not target", "A1 off duty", "A off duty",
                                                 "B on duty", "B1 on duty", "B1 be target"}));
    EXPECT_EQ(a->GetOnDutyState(), triState_Latent);
    EXPECT_EQ(a->GetLatentSub(), a1);
    // A commander's latent sub is the one its last target lay under, even while it is on duty
    // itself. That is how RestoreTarget on A finds its way back to A1.
    EXPECT_EQ(top->GetLatentSub(), b);
    EXPECT_TRUE(top->IsOnDuty());

    // Bringing window A back restores its old field.
    a->RestoreTarget();
    EXPECT_EQ(LCommander::GetTarget(), a1);
    EXPECT_TRUE(a->IsOnDuty());
    EXPECT_EQ(b->GetOnDutyState(), triState_Latent);

    // A switch within the window only changes the fields.
    gTrail.clear();
    LCommander::SwitchTarget(a2);
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 not target", "A1 off duty", "A2 on duty",
                                                 "A2 be target"}));
    EXPECT_EQ(a->GetLatentSub(), a2);
}

TEST_F(CommanderTest, ATargetThatRefusesToLeave)
{
    LCommander::SwitchTarget(a1);
    a1->refuseToLeave = true;
    EXPECT_FALSE(LCommander::SwitchTarget(b1));
    EXPECT_EQ(LCommander::GetTarget(), a1);
    // A forced switch goes ahead although refuseToLeave is still set.
    LCommander::ForceTargetSwitch(b1);  // no asking
    EXPECT_EQ(LCommander::GetTarget(), b1);
}

TEST_F(CommanderTest, DeletingTheTargetHandsTheTargetUp)
{
    LCommander::SwitchTarget(a1);
    delete a1;
    // The target moves to the super commander of the deleted one, and that commander forgets it
    // both as a sub and as its latent sub. Only A2 is left under A.
    EXPECT_EQ(LCommander::GetTarget(), a);
    EXPECT_EQ(a->GetLatentSub(), nullptr);
    EXPECT_EQ(a->GetSubCommanders().GetCount(), 1u);

    // A window that goes takes its fields with it; the target moves to the top.
    LCommander::SwitchTarget(b1);
    gTrail.clear();
    delete b;
    ASSERT_GE(gTrail.size(), 2u);
    EXPECT_EQ(gTrail[0], "~B");  // its own destructor body, then its sub-commanders
    EXPECT_EQ(gTrail[1], "~B1");
    // The target was B1, whose super was itself being deleted, so the target must end up at the
    // top and not at B.
    EXPECT_EQ(LCommander::GetTarget(), top);
    EXPECT_EQ(top->GetSubCommanders().GetCount(), 1u);
    EXPECT_EQ(top->GetLatentSub(), nullptr);
}

TEST_F(CommanderTest, AttemptQuitAsksSubsLastFirst)
{
    EXPECT_TRUE(top->AttemptQuit(0));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"B1 quit?", "B quit?", "A2 quit?", "A1 quit?",
                                                 "A quit?", "top quit?"}));
    gTrail.clear();
    a2->refuseQuit = true;
    // Each commander is asked after its own subs, and the latest added sub goes first. The first
    // refusal ends the round, so A2's no means that A1, A and the top are never asked.
    EXPECT_FALSE(top->AttemptQuit(0));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"B1 quit?", "B quit?", "A2 quit?"}));
}

TEST_F(CommanderTest, SuperCommanderCanChange)
{
    a1->SetSuperCommander(b);
    EXPECT_EQ(a1->GetSuperCommander(), b);
    EXPECT_EQ(a->GetSubCommanders().GetCount(), 1u);
    EXPECT_EQ(b->GetSubCommanders().GetCount(), 2u);
    b->SetSuperCommander(a1);  // would put b below itself: refused
    EXPECT_EQ(b->GetSuperCommander(), top);
}

TEST_F(CommanderTest, PostedActionsEndAtTheTop)
{
    struct Counted : LAction {
        explicit Counted(int* d) : LAction(0, 0, true), deaths(d) {}
        ~Counted() override { ++*deaths; }
        int* deaths;
    };
    int deaths = 0;
    // Posting hands the action over. Nobody on the way up takes it, so it is deleted at the end of
    // the chain, exactly once, and the poster must not touch it again.
    a1->PostAction(new Counted(&deaths));
    EXPECT_EQ(deaths, 1);
    a1->PostAction(nullptr);
}

TEST(CommanderSynthetic, MenuItemCommands)
{
    ResIDT menu = 0;
    SInt16 item = 0;
    // A synthetic command is negative, with the menu ID in the upper 16 bits of its positive value
    // and the item in the lower. Here 16005 * 65536 + 3 = 1048903683 is negated, and both parts
    // come back out. The positive cmd_Close, 4, is an ordinary command.
    EXPECT_TRUE(LCommander::IsSyntheticCommand(-(16005 << 16 | 3), menu, item));
    EXPECT_EQ(menu, 16005);
    EXPECT_EQ(item, 3);
    EXPECT_FALSE(LCommander::IsSyntheticCommand(cmd_Close, menu, item));
}

// The dispatcher: attachments first, then keys to the target and null events to the idlers.
class Dispatcher : public LEventDispatcher {
public:
    CommandT FindKeyCommand(const EventRecord& event, SInt32& choice) override
    {
        choice = 0;
        return char(event.message & charCodeMask) == 'w' ? cmd_Close : cmd_Nothing;
    }
    int mouseDowns = 0;
    int cursorAdjusts = 0;
    void AdjustCursor(const EventRecord& event) override
    {
        ++cursorAdjusts;
        LEventDispatcher::AdjustCursor(event);
    }

protected:
    // Does not call the inherited method, so a click is only counted and is not handled any
    // further.
    void EventMouseDown(const EventRecord&) override { ++mouseDowns; }
};

TEST_F(CommanderTest, DispatcherRoutesEvents)
{
    Dispatcher dispatcher;
    EXPECT_EQ(LEventDispatcher::GetCurrentEventDispatcher(), &dispatcher);
    // Commands and keys start at the target, so one must be set before events are dispatched.
    LCommander::SwitchTarget(a1);

    gTrail.clear();
    dispatcher.DispatchEvent(Key('w', cmdKey));
    // With the command key down, FindKeyCommand turns the w into cmd_Close, and the target gets a
    // command; no "key" line appears. The plain k below goes up the chain as a key press.
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 obey 4", "A obey 4"}));
    gTrail.clear();
    dispatcher.DispatchEvent(Key('k'));
    EXPECT_EQ(gTrail, (std::vector<std::string>{"A1 key k", "A key k", "top key k"}));

    EventRecord click{};
    click.what = mouseDown;
    dispatcher.DispatchEvent(click);
    EXPECT_EQ(dispatcher.mouseDowns, 1);
    // Two key events went through before the click, so a count of 1 shows that the click adjusts
    // the cursor and key presses do not.
    EXPECT_EQ(dispatcher.cursorAdjusts, 1);

    // An event attachment that swallows everything: nothing more happens.
    dispatcher.AddAttachment(new LAttachment(msg_Event, false));
    gTrail.clear();
    dispatcher.DispatchEvent(Key('k'));
    dispatcher.DispatchEvent(click);
    EXPECT_TRUE(gTrail.empty());
    EXPECT_EQ(dispatcher.mouseDowns, 1);
}

} // namespace
