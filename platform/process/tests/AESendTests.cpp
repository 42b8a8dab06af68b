/*
 * Sends Apple events between processes and checks what the sender gets back: a reply, a timeout,
 * or an error. The fixture launches a monitor process whose handlers run on that process's own
 * thread and share a Monitor record with the test. Tests set flags in the record, send an event,
 * and then look at the reply or at the counters. The last test turns the direction round: events
 * go to the current process, first from itself and then from another process's thread.
 */
#include "platform/process/ProcessTestAPI.h"

#include "platform/events/CarbonEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the scanner-button monitor does with the driver's events.
struct Monitor {
    // Guards the fields below, which the test and the handler thread both use. The one condition
    // variable serves both directions: handlers announce their counts, and the test announces a
    // release.
    std::mutex lock;
    std::condition_variable changed;
    bool answer = true;
    int opens = 0;
    int closes = 0;
    bool holdOpen = false;  // the handler blocks until released
    bool released = false;
};

// Counts the call before it may block, so a test can see that the event arrived even when no
// answer comes. Waiting gives up the lock, which lets the test set released. The answer goes into
// the reply as the direct object.
OSErr HandleOpen(const AppleEvent*, AppleEvent* reply, SRefCon refcon)
{
    auto* m = static_cast<Monitor*>(refcon);
    std::unique_lock lock(m->lock);
    ++m->opens;
    m->changed.notify_all();
    m->changed.wait(lock, [&] { return !m->holdOpen || m->released; });
    const Boolean answer = m->answer;
    return AEPutParamPtr(reply, keyDirectObject, typeBoolean, &answer, sizeof answer);
}

OSErr HandleClose(const AppleEvent*, AppleEvent* reply, SRefCon refcon)
{
    auto* m = static_cast<Monitor*>(refcon);
    std::lock_guard lock(m->lock);
    // The event is sent with kAENoReply, so the handler gets a null descriptor in place of a reply
    // to fill in.
    EXPECT_EQ(reply->descriptorType, typeNull);  // nobody waits for an answer
    ++m->closes;
    m->changed.notify_all();
    return noErr;
}

// Fails with a fixed number, which the sender should find in the reply.
OSErr Refuse(const AppleEvent*, AppleEvent*, SRefCon) { return -43; }

// The handlers hold a pointer to m_state, so the monitor's thread must have ended before the
// fixture is destroyed. Reset in TearDown sees to that by joining it.
class AESendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_monitor = process_test::Launch("Quillorantine", 'APPL', 'MWQ%');
        process_test::InstallAEHandler(m_monitor, 'TLV%', 'LVOp', HandleOpen, &m_state);
        process_test::InstallAEHandler(m_monitor, 'TLV%', 'LVCl', HandleClose, &m_state);
        process_test::InstallAEHandler(m_monitor, 'TLV%', 'fail', Refuse, nullptr);
    }
    void TearDown() override
    {
        {
            std::lock_guard lock(m_state.lock);
            // Has to come before Reset: Quit joins the monitor's thread, and a HandleOpen still
            // blocked on holdOpen would keep it waiting forever.
            m_state.released = true;
        }
        m_state.changed.notify_all();
        process_test::Reset();
    }

    // Builds the event for the driver's connect and release requests.
    static AppleEvent MakeEvent(const ProcessSerialNumber& psn, AEEventID id)
    {
        // The address is only needed while the event is created and is disposed of here; the
        // returned event belongs to the caller. The event class is fixed to 'TLV%', so a test that
        // needs another one must change the attribute.
        AEAddressDesc address;
        EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent('TLV%', id, &address, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        AEDisposeDesc(&address);
        return event;
    }

    ProcessSerialNumber m_monitor{};
    Monitor m_state;
};

TEST_F(AESendTest, WaitReplyRoundTrip)
{
    for (bool answer : {true, false}) {
        m_state.answer = answer;
        AppleEvent event = MakeEvent(m_monitor, 'LVOp');
        AppleEvent reply;
        ASSERT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 3000, nullptr, nullptr), noErr);
        // Starts as the opposite of the expected answer, so a call that leaves the buffer
        // untouched fails the check.
        Boolean released = !answer;
        DescType type = 0;
        Size size = 0;
        ASSERT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeBoolean, &type, &released, sizeof released, &size), noErr);
        EXPECT_EQ(released, answer);
        AEEventID id = 0;
        AEGetAttributePtr(&reply, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
        // A reply is an Apple event itself, with kAEAnswer as its ID.
        EXPECT_EQ(id, kAEAnswer);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
    }
}

TEST_F(AESendTest, NoReplyReturnsAndTheEventArrives)
{
    AppleEvent event = MakeEvent(m_monitor, 'LVCl');
    AppleEvent reply;
    ASSERT_EQ(AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    EXPECT_EQ(reply.descriptorType, typeNull);
    AEDisposeDesc(&event);  // the process has its own copy
    std::unique_lock lock(m_state.lock);
    // The predicate is checked before waiting, so it does not matter whether the handler ran
    // before or after this point. Ten seconds is only the limit for a failing run.
    EXPECT_TRUE(m_state.changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_state.closes == 1; }));
}

TEST_F(AESendTest, HandlerThatDoesNotAnswerInTimeGivesTimeout)
{
    m_state.holdOpen = true;
    AppleEvent event = MakeEvent(m_monitor, 'LVOp');
    AppleEvent reply;
    // The timeout is in ticks of about a sixtieth of a second: 6 ticks are roughly 0.1 seconds,
    // while the 3000 used elsewhere are 50.
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 6, nullptr, nullptr), errAETimeout);
    EXPECT_EQ(reply.descriptorType, typeNull);
    AEDisposeDesc(&event);
    {
        std::lock_guard lock(m_state.lock);
        // The sender gave up, but the event had been delivered and its handler started.
        EXPECT_EQ(m_state.opens, 1);
        m_state.released = true;
        m_state.holdOpen = false;
    }
    m_state.changed.notify_all();
    // The late answer is thrown away; the process goes on handling events.
    event = MakeEvent(m_monitor, 'LVOp');
    // The monitor handles one event at a time, so this answer can only come once the held handler
    // has returned. Getting noErr shows that the late reply did no harm to the thread or to this
    // exchange.
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 3000, nullptr, nullptr), noErr);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
}

TEST_F(AESendTest, TargetNotRunningAnswersProcNotFound)
{
    const ProcessSerialNumber gone = process_test::Launch("Gone", 'APPL', 'GONE');
    AppleEvent event = MakeEvent(gone, 'LVOp');  // addressing works while it runs...
    ASSERT_EQ(process_test::Quit(gone), noErr);
    AppleEvent reply;
    // Even without a reply wanted, the sender learns at once that the target is gone.
    for (AESendMode mode : {kAEWaitReply, kAENoReply})
        EXPECT_EQ(AESend(&event, &reply, mode, kAENormalPriority, 3000, nullptr, nullptr), procNotFound);
    AEDisposeDesc(&event);
    // Numbers are counted up from 0x1000, so this one has not been given to a process.
    const ProcessSerialNumber never{0, 0xFFFFFF};
    event = MakeEvent(never, 'LVOp');
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 3000, nullptr, nullptr), procNotFound);
    AEDisposeDesc(&event);
}

TEST_F(AESendTest, HandlerErrorsAndMissingHandlers)
{
    AppleEvent event = MakeEvent(m_monitor, 'fail');
    AppleEvent reply;
    // A failing handler does not make the send fail: AESend returns noErr and the handler's -43 is
    // in the reply under keyErrorNumber.
    ASSERT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 3000, nullptr, nullptr), noErr);
    SInt16 number = 0;
    EXPECT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt16, nullptr, &number, sizeof number, nullptr), noErr);
    EXPECT_EQ(number, -43);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);

    event = MakeEvent(m_monitor, 'none');
    // With no handler for the ID, the error comes from AESend itself, unlike the case above.
    EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 3000, nullptr, nullptr), errAEEventNotHandled);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
}

// Doubles the number in the direct object, so a correct reply differs from the question: 4 gives
// 8, 21 gives 42.
OSErr Echo(const AppleEvent* event, AppleEvent* reply, SRefCon)
{
    SInt32 value = 0;
    AEGetParamPtr(event, keyDirectObject, typeSInt32, nullptr, &value, sizeof value, nullptr);
    value *= 2;
    return AEPutParamPtr(reply, keyDirectObject, typeSInt32, &value, sizeof value);
}

// A launched process that, when poked, asks the main process a question and keeps the answer.
struct Asker {
    ProcessSerialNumber main{};
    // Atomic because the asker's thread writes both values while the test polls without a lock.
    std::atomic<SInt32> answer{0};
    // 1 stands for no result yet; noErr would look like success before the question was even sent.
    std::atomic<OSErr> result{1};
};
// Runs on the asker's thread and blocks there until the main process replies. It waits with no
// time limit, so the test has to keep its event loop running.
OSErr AskMain(const AppleEvent*, AppleEvent*, SRefCon refcon)
{
    auto* a = static_cast<Asker*>(refcon);
    AEAddressDesc address;
    AECreateDesc(typeProcessSerialNumber, &a->main, sizeof a->main, &address);
    AppleEvent question, reply;
    AECreateAppleEvent('test', 'echo', &address, kAutoGenerateReturnID, kAnyTransactionID, &question);
    const SInt32 value = 21;
    AEPutParamPtr(&question, keyDirectObject, typeSInt32, &value, sizeof value);
    const OSErr sent = AESend(&question, &reply, kAEWaitReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
    SInt32 answer = 0;
    AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &answer, sizeof answer, nullptr);
    // The waiting test reads the answer as soon as the result changes: store the answer first.
    a->answer = answer;
    a->result = sent;
    AEDisposeDesc(&reply);
    AEDisposeDesc(&question);
    AEDisposeDesc(&address);
    return noErr;
}

TEST_F(AESendTest, CurrentProcessHandlesAtOnceOrFromItsEventLoop)
{
    ASSERT_EQ(AEInstallEventHandler('test', 'echo', Echo, nullptr, false), noErr);
    ProcessSerialNumber self{0, kCurrentProcess};
    AppleEvent event = MakeEvent(self, 'echo');
    AEEventClass cls = 'test';
    // MakeEvent uses class 'TLV%', but the echo handler is installed for 'test', so the class is
    // replaced before sending.
    AEPutAttributePtr(&event, keyEventClassAttr, typeType, &cls, 4);
    const SInt32 value = 4;
    AEPutParamPtr(&event, keyDirectObject, typeSInt32, &value, sizeof value);
    AppleEvent reply;
    // Sent by the current process to itself, the event is handled within this call; no event loop
    // has to run.
    ASSERT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 60, nullptr, nullptr), noErr);
    SInt32 doubled = 0;
    AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &doubled, sizeof doubled, nullptr);
    EXPECT_EQ(doubled, 8);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);

    // From another process the event waits in the main queue until the client pumps.
    Asker asker;
    // The real number is needed: kCurrentProcess looked up on the asker's thread would mean the
    // asker itself.
    GetCurrentProcess(&asker.main);
    const ProcessSerialNumber other = process_test::Launch("Asker", 'APPL', 'ASKR');
    process_test::InstallAEHandler(other, 'TLV%', 'poke', AskMain, &asker);
    AppleEvent poke = MakeEvent(other, 'poke');
    // Must not wait for a reply: the asker cannot finish until this thread pumps its event loop
    // below.
    ASSERT_EQ(AESend(&poke, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    AEDisposeDesc(&poke);
    // Event time is in seconds, so the loop gives up after ten, pumping in slices of a hundredth
    // of a second.
    const EventTime end = GetCurrentEventTime() + 10;
    while (asker.result == 1 && GetCurrentEventTime() < end)
        RunCurrentEventLoop(0.01);
    EXPECT_EQ(asker.result, noErr);
    EXPECT_EQ(asker.answer, 42);
    AERemoveEventHandler('test', 'echo', Echo, false);
}

}  // namespace
