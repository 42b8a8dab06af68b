// Dialog boxes from layouts: Return and Enter click the default button, Escape and
// Command-period the cancel button, and what the buttons say goes up the commander chain as
// commands; keys reach the dialog through the event dispatcher.
#include "PaneTestSupport.h"

#include "platform/events/CarbonEvents.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

using namespace panetests;

namespace {

// A push button from a stream: pane data, its message and its title.
class TButton : public LPushButton {
    struct Data {
        SPaneInfo info{};
        MessageT message = 0;
        Str255 title{};
    };
    static Data Read(LStream* s)
    {
        Data d;
        LPane::ReadPaneInfo(s, d.info);
        *s >> d.message;
        s->ReadPString(d.title);
        return d;
    }
    explicit TButton(const Data& d) : LPushButton(d.info, d.message, d.title) {}

public:
    static constexpr ClassIDT class_ID = 'tPsh';
    explicit TButton(LStream* s) : TButton(Read(s)) {}
    int clicks = 0;

protected:
    void HotSpotResult(SInt16 inHotSpot) override
    {
        ++clicks;
        LPushButton::HotSpotResult(inHotSpot);
    }
};

// The dialog's super commander: notes the commands and keys that reach it.
class Owner : public LCommander {
public:
    std::vector<CommandT> commands;
    std::vector<UInt8> keys;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override
    {
        if (inCommand == msg_TabSelect)
            return LCommander::ObeyCommand(inCommand, ioParam);
        commands.push_back(inCommand);
        return true;
    }
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override
    {
        keys.push_back(UInt8(inKeyEvent.message & charCodeMask));
        return true;
    }
};

EventRecord Key(UInt8 character, UInt8 keyCode, EventModifiers modifiers = 0)
{
    EventRecord e{};
    e.what = keyDown;
    e.message = (UInt32(keyCode) << 8) | character;
    e.modifiers = modifiers;
    return e;
}

class DialogBoxes : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        UControlRegistry::RegisterAMClasses();
        RegisterClass_(LDialogBox);
        RegisterClass_(TButton);
        file = OpenResourceFileAtPath(REANIMATOR_LAYOUTS, fsRdPerm);
        ASSERT_NE(file, -1);
    }
    void TearDown() override
    {
        PaneTest::TearDown();
        if (file != -1)
            CloseResFile(file);
        URegistrar::DisposeClassTable();
    }
    LDialogBox* MakeDialog(ResIDT id)
    {
        auto* dialog = dynamic_cast<LDialogBox*>(LWindow::CreateWindow(id, &owner));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            dialog->Show();
            dialog->Select();
        }
        return dialog;
    }
    TButton* Button(LDialogBox* dialog, PaneIDT id) { return dynamic_cast<TButton*>(dialog->FindPaneByID(id)); }

    SInt16 file = -1;
    Owner owner;
};

TEST_F(DialogBoxes, KeysClickTheDefaultAndCancelButtonsAndTheirMessagesGoUp)
{
    LDialogBox* dialog = MakeDialog(430);
    ASSERT_NE(dialog, nullptr);
    TButton* ok = Button(dialog, 'OKbt');
    TButton* cancel = Button(dialog, 'Cncl');
    TButton* other = Button(dialog, 'Othr');
    ASSERT_TRUE(ok && cancel && other);
    EXPECT_EQ(dialog->GetDefaultButtonID(), PaneIDT('OKbt'));
    EXPECT_EQ(dialog->GetCancelButtonID(), PaneIDT('Cncl'));
    EXPECT_TRUE(ok->IsDefaultButton());
    EXPECT_FALSE(cancel->IsDefaultButton());
    EXPECT_TRUE(ok->HasListener(dialog));
    EXPECT_TRUE(cancel->HasListener(dialog));
    EXPECT_FALSE(other->HasListener(dialog));
    EXPECT_EQ(LCommander::GetTarget(), dialog);

    const struct {
        const char* what;
        EventRecord key;
        TButton* clicked;
        CommandT command;
    } cases[] = {
        {"Return", Key(13, 36), ok, msg_OK},
        {"Enter", Key(3, 76), ok, msg_OK},
        {"Escape", Key(27, 0x35), cancel, msg_Cancel},
        {"Command-period", Key('.', 47, cmdKey), cancel, msg_Cancel},
    };
    for (const auto& c : cases) {
        owner.commands.clear();
        const int before = c.clicked->clicks;
        EXPECT_TRUE(dialog->ProcessKeyPress(c.key)) << c.what;
        EXPECT_EQ(c.clicked->clicks, before + 1) << c.what;
        EXPECT_EQ(owner.commands, (std::vector<CommandT>{c.command})) << c.what;
    }
    // Character 27 without the Escape key (Clear on some keyboards) and other keys go up.
    owner.commands.clear();
    EXPECT_TRUE(dialog->ProcessKeyPress(Key(27, 0x47)));
    EXPECT_TRUE(dialog->ProcessKeyPress(Key('a', 0)));
    EXPECT_EQ(owner.keys, (std::vector<UInt8>{27, 'a'}));
    EXPECT_TRUE(owner.commands.empty());

    // A disabled default button takes no click: Return goes up as a key.
    ok->Disable();
    EXPECT_TRUE(dialog->ProcessKeyPress(Key(13, 36)));
    EXPECT_EQ(ok->clicks, 2);
    EXPECT_EQ(owner.keys.back(), 13);
    ok->Enable();

    // Other controls the dialog is made to hear go up as their own commands.
    UReanimator::LinkListenerToControls(dialog, dialog, 430);
    other->SimulateHotSpotClick(kControlButtonPart);
    EXPECT_EQ(owner.commands, (std::vector<CommandT>{'Othr'}));

    // Moving the default mark.
    dialog->SetDefaultButton('Othr');
    EXPECT_FALSE(ok->IsDefaultButton());
    EXPECT_TRUE(other->IsDefaultButton());
    owner.commands.clear();
    EXPECT_TRUE(dialog->ProcessKeyPress(Key(13, 36)));
    EXPECT_EQ(owner.commands, (std::vector<CommandT>{'Othr'}));
    delete dialog;
}

TEST_F(DialogBoxes, KeysFromTheEventLoopReachTheDialog)
{
    LEventDispatcher dispatcher;
    LDialogBox* dialog = MakeDialog(430);
    ASSERT_NE(dialog, nullptr);
    uitest::PressKey(13, 36);
    uitest::PressKey(27, 0x35);
    EventRecord e{};
    // Nothing blocks: the loop ends when no events are left.
    for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
        if (e.what != nullEvent)
            dispatcher.DispatchEvent(e);
    EXPECT_EQ(owner.commands, (std::vector<CommandT>{msg_OK, msg_Cancel}));
    delete dialog;
}

// A long operation shows its dialog with the desktop deactivated and lets one event at a time
// through to the event dispatcher target (no WaitNextEvent to hand the classic record back):
// the dialog stays active through the Window Manager's activate events, and a click on its
// cancel button, Escape and Command-period reach it as they would from the event loop.
TEST_F(DialogBoxes, InputLetThroughByALongOperationReachesItsDialog)
{
    LEventDispatcher dispatcher;
    UDesktop::Deactivate();
    auto* dialog = dynamic_cast<LDialogBox*>(LWindow::CreateWindow(430, &owner));
    ASSERT_NE(dialog, nullptr);
    dialog->Show();
    dialog->Activate();
    TButton* cancel = Button(dialog, 'Cncl');
    ASSERT_NE(cancel, nullptr);
    Rect frame{};
    cancel->CalcPortFrameRect(frame);
    uitest::Click(uitest::GlobalPoint(dialog->GetMacWindow(),
                                      Point{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)}));
    uitest::PressKey(27, 0x35);
    uitest::PressKey('.', 47, cmdKey);
    EventRef e = nullptr;
    for (int i = 0; i < 50 && ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &e) == noErr; ++i) {
        SendEventToEventTarget(e, GetEventDispatcherTarget());
        ReleaseEvent(e);
    }
    EXPECT_TRUE(dialog->IsActive());
    EXPECT_EQ(cancel->clicks, 3);
    EXPECT_EQ(owner.commands, (std::vector<CommandT>{msg_Cancel, msg_Cancel, msg_Cancel}));
    delete dialog;
    UDesktop::Activate();
}

TEST_F(DialogBoxes, ADialogWithoutItsButtonsPassesTheKeysOn)
{
    LDialogBox* dialog = MakeDialog(431);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDefaultButtonID(), PaneIDT('OKbt'));
    EXPECT_TRUE(dialog->ProcessKeyPress(Key(13, 36)));
    EXPECT_TRUE(dialog->ProcessKeyPress(Key(27, 0x35)));
    EXPECT_EQ(owner.keys, (std::vector<UInt8>{13, 27}));
    EXPECT_TRUE(owner.commands.empty());
    delete dialog;
}

TEST_F(DialogBoxes, AnOwnerMayCloseTheDialogOnItsCancelCommand)
{
    class Closer : public LCommander {
    public:
        Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override
        {
            if (inCommand != msg_Cancel)
                return LCommander::ObeyCommand(inCommand, ioParam);
            if (auto* dialog = dynamic_cast<LDialogBox*>(LWindow::FindWindowByID(430)))
                dialog->DoClose();
            return true;
        }
    } closer;
    auto* dialog = dynamic_cast<LDialogBox*>(LWindow::CreateWindow(430, &closer));
    ASSERT_NE(dialog, nullptr);
    dialog->Show();
    EXPECT_TRUE(dialog->ProcessKeyPress(Key(27, 0x35)));
    EXPECT_EQ(LWindow::FindWindowByID(430), nullptr);
}

}  // namespace
