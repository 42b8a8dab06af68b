// The scanning window through our Data Source Manager, as a client sees it: the enable with the
// interface shows it in front, and a click on its close box asks the client to close the
// source. A client that disables afterwards and one that disables from inside its callback both
// see the window go, once (the sanitizers would see a second delete or a use after it).
#include "ScanClient.h"

#include "platform/events/MacEvents.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class WindowClient : public scantest::Client {
public:
    std::vector<TW_UINT16> messages;  // by callback and by event, in order
    std::function<void(TW_UINT16)> onCallback;

    bool RegisterCallback()
    {
        TW_CALLBACK callback{};
        callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&WindowClient::Callback);
        callback.RefCon = reinterpret_cast<TW_UINTPTR>(this);
        return Entry(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) == TWRC_SUCCESS;
    }
    // One turn of the client's event loop: the event, whatever it is, offered to the source.
    void PumpOnce()
    {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        TW_EVENT twEvent{&event, MSG_NULL};
        if (Entry(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent) == TWRC_DSEVENT && twEvent.TWMessage != MSG_NULL)
            messages.push_back(twEvent.TWMessage);
    }
    bool Heard(TW_UINT16 message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }

private:
    static TW_UINT16 Callback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF data)
    {
        auto* self = static_cast<WindowClient*>(data);
        if (!self)
            return TWRC_SUCCESS;
        self->messages.push_back(msg);
        if (self->onCallback)
            self->onCallback(msg);
        return TWRC_SUCCESS;
    }
};

WindowRef WindowTitled(const std::string& title)
{
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        Str255 t{};
        GetWTitle(w, t);
        if (std::string(reinterpret_cast<char*>(t + 1), t[0]) == title)
            return w;
    }
    return nullptr;
}

Point CloseBoxOf(WindowRef window)
{
    Rect frame{};
    GetWindowBounds(window, kWindowStructureRgn, &frame);
    for (SInt16 v = frame.top; v < frame.top + 24; ++v)
        for (SInt16 h = frame.left; h < frame.left + 40; ++h) {
            WindowRef w = nullptr;
            if (FindWindow(Point{v, h}, &w) == inGoAway && w == window)
                return Point{v, h};
        }
    return Point{-1, -1};
}

size_t CountWindows()
{
    size_t n = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        ++n;
    return n;
}

class CloseRoadsTest : public ::testing::Test {
protected:
    WindowClient client;
    WindowRef window = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(client.Open());
        ASSERT_TRUE(client.RegisterCallback());
        TW_USERINTERFACE ui{1, 0, nullptr};
        ASSERT_EQ(client.Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        window = WindowTitled("Velmora 5710K");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(FrontWindow(), window);
    }
    void TearDown() override
    {
        client.Close();
        EXPECT_EQ(CountWindows(), 0u) << "the closed source leaves no window";
    }
    void ClickCloseBoxAndPumpUntilAsked()
    {
        // A person's click comes after the window's first idle turns, which deliver what its
        // start-up queued (the shield holds clicks until then).
        for (int turn = 0; turn < 50; ++turn) {
            client.PumpOnce();
            ::usleep(2000);  // the idle task is a timer of its own
        }
        const Point box = CloseBoxOf(window);
        ASSERT_GE(box.h, 0);
        uitest::Click(box);
        for (int turn = 0; turn < 200 && !client.Heard(MSG_CLOSEDSREQ); ++turn)
            client.PumpOnce();
        ASSERT_TRUE(client.Heard(MSG_CLOSEDSREQ));
        for (int turn = 0; turn < 20; ++turn)
            client.PumpOnce();  // what else the click left, delivered
    }
};

TEST_F(CloseRoadsTest, AClientThatDisablesAfterTheRequestClosesTheWindow)
{
    ClickCloseBoxAndPumpUntilAsked();
    ASSERT_EQ(WindowTitled("Velmora 5710K"), window) << "the window waits for the client";
    EXPECT_FALSE(IsWindowVisible(window));
    TW_USERINTERFACE ui{0, 0, nullptr};
    EXPECT_EQ(client.Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(WindowTitled("Velmora 5710K"), nullptr);
    EXPECT_EQ(CountWindows(), 0u);
}

TEST_F(CloseRoadsTest, AClientThatDisablesInsideItsCallbackClosesTheWindowOnce)
{
    std::vector<TW_UINT16> answers;
    client.onCallback = [&](TW_UINT16 msg) {
        if (msg != MSG_CLOSEDSREQ)
            return;
        TW_USERINTERFACE ui{0, 0, nullptr};
        answers.push_back(client.Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
    };
    ClickCloseBoxAndPumpUntilAsked();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], TWRC_SUCCESS);
    EXPECT_EQ(WindowTitled("Velmora 5710K"), nullptr);
    EXPECT_EQ(CountWindows(), 0u);
    // A second disable finds the source no longer enabled.
    TW_USERINTERFACE ui{0, 0, nullptr};
    EXPECT_EQ(client.Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
}

}  // namespace
