// Command-W closes the front driver window that has a close box and goes no further; other
// keys, and Command-W over another kind of window or one without a close box, go on.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CDefaultCommandKeyAttachment.h"
#include "platform/powerplant/LWindow.h"

namespace toolkittests {
namespace {

class CommandKeyTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        RegisterClass_(LWindow);
    }
    // The window, in front and the target, with the attachment on itself as the driver's
    // windows have it.
    LWindow* Open(ResIDT id)
    {
        LWindow* window = LWindow::CreateWindow(id, &controller);
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        window->AddAttachment(new CDefaultCommandKeyAttachment(msg_KeyPress, true));
        window->Show();
        window->Select();
        DispatchWaiting();
        return window;
    }
    void PressThenIdle(UInt8 c, UInt32 modifiers)
    {
        uitest::PressKey(c, uitest::KeyCodeFor(c), modifiers);
        DispatchWaiting();
        IdleOnce();
    }
};

TEST_F(CommandKeyTest, CommandWClosesTheFrontDriverWindow)
{
    for (UInt8 key : {UInt8('w'), UInt8('W')}) {
        controller.keys.clear();
        ASSERT_NE(Open(700), nullptr);
        PressThenIdle(key, cmdKey);
        EXPECT_EQ(LWindow::FindWindowByID(700), nullptr) << key;
        EXPECT_TRUE(controller.keys.empty()) << "the key went no further";
    }
}

TEST_F(CommandKeyTest, OtherKeysAndOtherWindowsAreLeftAlone)
{
    struct Case {
        const char* name;
        ResIDT window;
        UInt8 key;
        UInt32 modifiers;
    };
    const Case cases[] = {
        {"w without command", 700, 'w', 0},
        {"command-q", 700, 'q', cmdKey},
        {"option-w", 700, 'w', optionKey},
        {"not a driver window", 707, 'w', cmdKey},
        {"a driver window without a close box", 702, 'w', cmdKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.keys.clear();
        LWindow* window = Open(c.window);
        ASSERT_NE(window, nullptr);
        PressThenIdle(c.key, c.modifiers);
        EXPECT_EQ(LWindow::FindWindowByID(c.window), window) << "still open";
        EXPECT_EQ(std::count(controller.keys.begin(), controller.keys.end(), c.key), 1) << "passed on";
        delete window;
    }
}

TEST_F(CommandKeyTest, AWindowClosedBeforeItsTurnIsNotTouched)
{
    LWindow* window = Open(700);
    ASSERT_NE(window, nullptr);
    uitest::PressKey('w', uitest::KeyCodeFor('w'), cmdKey);
    DispatchWaiting();
    delete window;  // other code closes it first
    IdleOnce();
    EXPECT_EQ(LWindow::FindWindowByID(700), nullptr);
    ASSERT_NE(Open(701), nullptr);
    IdleOnce();
    EXPECT_NE(LWindow::FindWindowByID(701), nullptr) << "the next window stays";
}

}  // namespace
}  // namespace toolkittests
