// Broadcasters and listeners: order, stop and start on both sides, and listeners that come and
// go while a message goes round.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"

namespace {

// Every Ear writes here as "name:number", so the order of entries is the order of delivery. It
// outlives each test, which is why the fixture's constructor empties it.
std::vector<std::string> gHeard;

class Ear : public LListener {
public:
    explicit Ear(std::string name) : m_name(std::move(name)) {}
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        // Log before calling onMessage: the callback may delete this Ear, so no member may be read
        // once it returns.
        gHeard.push_back(m_name + ":" + std::to_string(inMessage));
        if (onMessage)
            onMessage(inMessage, ioParam);
    }
    std::function<void(MessageT, void*)> onMessage;

private:
    std::string m_name;
};

class BroadcasterTest : public ::testing::Test {
protected:
    BroadcasterTest() { gHeard.clear(); }
};

TEST_F(BroadcasterTest, ListenersHearInTheOrderAdded)
{
    LBroadcaster caster;
    Ear main("main"), window("window"), tone("tone");
    caster.AddListener(&main);
    caster.AddListener(&window);
    caster.AddListener(&tone);
    caster.AddListener(&main);  // once only
    // The four characters are the bytes 52 4F 73 6D in hex, so the logged number is 0x524F736D =
    // 1380938605. Main appears once, in its first place, although it was added twice.
    caster.BroadcastMessage('ROsm');
    EXPECT_EQ(gHeard, (std::vector<std::string>{"main:1380938605", "window:1380938605",
                                                "tone:1380938605"}));
    EXPECT_TRUE(main.HasBroadcaster(&caster));
}

TEST_F(BroadcasterTest, StoppingEitherSide)
{
    LBroadcaster caster;
    Ear a("a"), b("b");
    caster.AddListener(&a);
    caster.AddListener(&b);
    b.StopListening();
    caster.BroadcastMessage(1);
    // StopListening silences one listener, while StopBroadcasting silences the caster for all of
    // them. So message 1 reaches only a, message 2 nobody, and message 3 both, in their old order.
    caster.StopBroadcasting();
    caster.BroadcastMessage(2);
    caster.StartBroadcasting();
    b.StartListening();
    caster.BroadcastMessage(3);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a:1", "a:3", "b:3"}));
}

TEST_F(BroadcasterTest, ChangesDuringABroadcast)
{
    struct Case {
        const char* what;
        // The pointers come by reference so that a case which deletes an Ear can null the test's
        // own variable. The deletes at the end of the loop then do nothing for that Ear.
        std::function<void(LBroadcaster&, Ear*&, Ear*&, Ear*&)> onFirst;
        std::vector<std::string> heard;
    } cases[] = {
        {"first removes second", [](LBroadcaster& c, Ear*&, Ear*& b, Ear*&) { c.RemoveListener(b); },
         {"a:5", "c:5"}},
        {"first removes itself", [](LBroadcaster& c, Ear*& a, Ear*&, Ear*&) { c.RemoveListener(a); },
         {"a:5", "b:5", "c:5"}},
        {"first deletes second", [](LBroadcaster&, Ear*&, Ear*& b, Ear*&) { delete b; b = nullptr; },
         {"a:5", "c:5"}},
        {"first deletes itself", [](LBroadcaster&, Ear*& a, Ear*&, Ear*&) { delete a; a = nullptr; },
         {"a:5", "b:5", "c:5"}},
    };
    for (const Case& c : cases) {
        gHeard.clear();
        LBroadcaster caster;
        Ear* a = new Ear("a");
        Ear* b = new Ear("b");
        Ear* cc = new Ear("c");
        caster.AddListener(a);
        caster.AddListener(b);
        caster.AddListener(cc);
        bool done = false;
        a->onMessage = [&](MessageT, void*) {
            if (!done) {
                done = true;
                c.onFirst(caster, a, b, cc);
            }
        };
        caster.BroadcastMessage(5);
        EXPECT_EQ(gHeard, c.heard) << c.what;
        delete a;
        delete b;
        delete cc;
    }
}

TEST_F(BroadcasterTest, ListenerAddedDuringABroadcastHearsIt)
{
    LBroadcaster caster;
    Ear a("a"), late("late");
    caster.AddListener(&a);
    // The list grows while the broadcast is walking it, and the walk still reaches the new last
    // entry: late hears the same 7 that caused it to be added.
    a.onMessage = [&](MessageT, void*) { caster.AddListener(&late); };
    caster.BroadcastMessage(7);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a:7", "late:7"}));
}

TEST_F(BroadcasterTest, ABroadcasterThatGoesSaysSo)
{
    Ear ear("ear");
    void* from = nullptr;
    ear.onMessage = [&](MessageT message, void* param) {
        if (message == msg_BroadcasterDied)
            from = param;
    };
    auto* caster = new LBroadcaster;
    caster->AddListener(&ear);
    delete caster;
    // The caster is gone by now, so its pointer serves only as an address to compare with the
    // parameter that came with the message.
    EXPECT_EQ(from, caster);
    EXPECT_FALSE(ear.HasBroadcaster(caster));

    LBroadcaster survivor;
    {
        Ear gone("gone");
        survivor.AddListener(&gone);
    }
    // The destructor of gone ran at the closing brace and took it off the survivor's list, so no
    // dangling listener remains.
    EXPECT_EQ(survivor.GetListeners().GetCount(), 0u);
}

TEST_F(BroadcasterTest, CopiesShareListeners)
{
    LBroadcaster caster;
    Ear ear("ear");
    caster.AddListener(&ear);
    LBroadcaster copy(caster);
    copy.BroadcastMessage(9);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"ear:9"}));
    // The link is made on both sides: the copy holds the listener, and the listener also knows the
    // copy as one of its broadcasters.
    EXPECT_TRUE(ear.HasBroadcaster(&copy));
}

} // namespace
