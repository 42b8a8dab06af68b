// Deferred messages: at most one due message per idle call, in posting order, at once for all
// handlers or one; removal, lookup, nesting, failures, and handlers that go before delivery.
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CThread.h"
#include "platform/core/MacTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Delivery {
    std::string to;
    int32_t message;
    uintptr_t param1;
    uintptr_t param2;
    bool operator==(const Delivery&) const = default;
};

// One log for all handlers, so that the order between handlers shows too. It outlives each test,
// hence the clearing in SetUp.
std::vector<Delivery> sDelivered;

class RecordingHandler : public CMessageHandler {
public:
    explicit RecordingHandler(std::string name) : m_name(std::move(name)) {}
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override
    {
        // Recorded before the hook runs, so a delivery counts even if the hook throws, deletes a
        // handler or calls Idle again.
        sDelivered.push_back({m_name, message, param1, param2});
        if (onMessage)
            onMessage(message);
    }
    std::function<void(int32_t)> onMessage;

private:
    std::string m_name;
};

constexpr uint32_t kNever = 60 * 60 * 60 * 24; // a day of ticks: not due within a test

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { sDelivered.clear(); }
    // Gives this sender one turn directly, without going through the list of idlers.
    void Idle()
    {
        EventRecord event{};
        m_sender->SpendTime(event);
    }
    // Constructing a sender also makes it the current one. The handlers local to a test body are
    // destroyed before this member, so those that still have messages queued leave while the
    // sender exists.
    std::unique_ptr<CMessageSender> m_sender = std::make_unique<CMessageSender>();
};

TEST_F(MessageQueueTest, ALaterMessageDueFirstIsDeliveredFirst)
{
    RecordingHandler h("h");
    m_sender->PostMessage(&h, 1, 10, 11, kNever);
    m_sender->PostMessage(&h, 2, 20, 21, 0);
    Idle();
    EXPECT_EQ(sDelivered, (std::vector<Delivery>{{"h", 2, 20, 21}}));
    Idle();
    EXPECT_EQ(sDelivered.size(), 1u);
    EXPECT_EQ(m_sender->GetMsgQCount(), 1u);
    // The answer is the message still waiting, although it is not due for a day.
    EXPECT_EQ(m_sender->GetNextMessage(), 1);

    // A short delay is due once its ticks have passed.
    m_sender->PostMessage(&h, 3, 0, 0, 2);
    // One tick more than the delay, so the message is due however the post fell within a tick.
    Delay(3, nullptr);
    Idle();
    EXPECT_EQ(sDelivered.back(), (Delivery{"h", 3, 0, 0}));
}

TEST_F(MessageQueueTest, OneDueMessagePerIdleCallOldestFirst)
{
    RecordingHandler h("h");
    for (int32_t n = 1; n <= 3; ++n)
        m_sender->PostMessage(&h, n, uintptr_t(n), 0, 0);
    for (size_t call = 1; call <= 3; ++call) {
        Idle();
        ASSERT_EQ(sDelivered.size(), call);
        EXPECT_EQ(sDelivered.back().message, int32_t(call));
    }
    Idle();
    EXPECT_EQ(sDelivered.size(), 3u);
    // 0 is the answer for an empty queue.
    EXPECT_EQ(m_sender->GetNextMessage(), 0);
}

TEST_F(MessageQueueTest, ANullHandlerMeansEveryHandlerInOrder)
{
    RecordingHandler first("first");
    RecordingHandler second("second");
    // Without a handler the message is a single queue entry: one idle call delivers it to both, in
    // the order the handlers were constructed.
    m_sender->PostMessage(nullptr, kMessageShowError, uintptr_t(-108), 0, 0);
    Idle();
    EXPECT_EQ(sDelivered, (std::vector<Delivery>{{"first", 1800, uintptr_t(-108), 0},
                                                 {"second", 1800, uintptr_t(-108), 0}}));
    sDelivered.clear();
    // SendMessage goes past the queue, so no idle call is needed before the log is compared.
    m_sender->SendMessage(nullptr, kMessagePreviewBand, 0, 64);
    m_sender->SendMessage(&second, kMessagePreviewBand, 0, 0);
    EXPECT_EQ(sDelivered, (std::vector<Delivery>{{"first", 10000, 0, 64}, {"second", 10000, 0, 64},
                                                 {"second", 10000, 0, 0}}));
    // Pointers travel whole in the parameters.
    static int record;
    m_sender->SendMessage(&first, 5, reinterpret_cast<uintptr_t>(&record), 0);
    EXPECT_EQ(reinterpret_cast<int*>(sDelivered.back().param1), &record);
}

TEST_F(MessageQueueTest, RemovalAndLookup)
{
    RecordingHandler h("h");
    uintptr_t p1 = 99;
    uintptr_t p2 = 98;
    // A failed lookup must leave the caller's variables as they were; 99 and 98 would show a
    // write.
    EXPECT_FALSE(m_sender->ContainsMessage(7, &p1, &p2));
    EXPECT_EQ(p1, 99u);
    EXPECT_EQ(p2, 98u);
    m_sender->RemoveMessage(7, false); // an empty queue is left alone
    m_sender->RemoveMessage(-1, true);

    m_sender->PostMessage(&h, 7, 1, 2, kNever);
    m_sender->PostMessage(&h, -1, 3, 4, kNever);
    m_sender->PostMessage(&h, 7, 5, 6, kNever);
    m_sender->PostMessage(&h, 8, 7, 8, kNever);
    // Two messages are numbered 7; the lookup finds the older, with parameter 1 and not 5. Either
    // output pointer may be null.
    EXPECT_TRUE(m_sender->ContainsMessage(7, &p1, nullptr));
    EXPECT_EQ(p1, 1u);
    EXPECT_TRUE(m_sender->ContainsMessage(8, nullptr, &p2));
    EXPECT_EQ(p2, 8u);

    // Removes every message of that number: of 7, -1, 7, 8 there remain -1 and 8.
    m_sender->RemoveMessage(7, false);
    EXPECT_EQ(m_sender->GetMsgQCount(), 2u);
    EXPECT_FALSE(m_sender->ContainsMessage(7, nullptr, nullptr));
    m_sender->RemoveMessage(-1, false); // only the messages numbered -1
    EXPECT_EQ(m_sender->GetMsgQCount(), 1u);
    EXPECT_EQ(m_sender->GetNextMessage(), 8);
    m_sender->PostMessage(&h, 9, 0, 0, kNever);
    // With true as the second argument -1 is no longer a message number but stands for the whole
    // queue, here 8 and 9.
    m_sender->RemoveMessage(-1, true);
    EXPECT_EQ(m_sender->GetMsgQCount(), 0u);
}

TEST_F(MessageQueueTest, MessagesPostedDuringADeliveryWaitForALaterIdleCall)
{
    RecordingHandler h("h");
    h.onMessage = [&](int32_t message) {
        if (message == 1) {
            m_sender->PostMessage(&h, 2, 0, 0, 0);
            // Message 2 is already due here, so only the delivery in progress holds it back.
            Idle(); // a nested idle call delivers nothing
        }
    };
    m_sender->PostMessage(&h, 1, 0, 0, 0);
    Idle();
    EXPECT_EQ(sDelivered.size(), 1u);
    EXPECT_EQ(m_sender->GetMsgQCount(), 1u);
    Idle();
    ASSERT_EQ(sDelivered.size(), 2u);
    EXPECT_EQ(sDelivered[1].message, 2);
}

TEST_F(MessageQueueTest, AThrowingHandlerLosesOnlyItsMessage)
{
    RecordingHandler h("h");
    h.onMessage = [](int32_t message) {
        if (message == 1)
            throw std::runtime_error("handler failed");
    };
    m_sender->PostMessage(&h, 1, 0, 0, 0);
    m_sender->PostMessage(&h, 2, 0, 0, 0);
    EXPECT_THROW(Idle(), std::runtime_error);
    // The failed message had left the queue before its handler ran, so it is not tried again.
    // GetNextMessage only looks; message 2 stays queued for the next idle call.
    EXPECT_EQ(m_sender->GetNextMessage(), 2);
    Idle(); // the dispatching flag was cleared
    EXPECT_EQ(sDelivered.back().message, 2);
}

// A message is off the queue while it is delivered, yet the sender is busy until its handler
// returns, however it returns (the window's busy rule counts on it).
TEST_F(MessageQueueTest, AMessageInDeliveryKeepsTheSenderBusyUntilItsHandlerReturns)
{
    RecordingHandler h("h");
    // The starting values differ from the expected ones, so a handler that was never called cannot
    // pass for a correct answer.
    uint32_t queuedDuring = 99;
    int32_t deliveringDuring = 0;
    bool busyDuring = false;
    h.onMessage = [&](int32_t message) {
        queuedDuring = m_sender->GetMsgQCount();
        deliveringDuring = m_sender->GetMessageInDelivery();
        busyDuring = m_sender->IsBusy();
        if (message == 2)
            throw std::runtime_error("handler failed");
    };
    EXPECT_FALSE(m_sender->IsBusy());
    m_sender->PostMessage(&h, 1000, 0, 0, 0);
    EXPECT_TRUE(m_sender->IsBusy());
    Idle();
    EXPECT_EQ(queuedDuring, 0u);
    EXPECT_EQ(deliveringDuring, 1000);
    EXPECT_TRUE(busyDuring);
    EXPECT_FALSE(m_sender->IsBusy());
    EXPECT_EQ(m_sender->GetMessageInDelivery(), 0);

    m_sender->PostMessage(&h, 2, 0, 0, 0);
    EXPECT_THROW(Idle(), std::runtime_error);
    EXPECT_FALSE(m_sender->IsBusy());
    // Sent at once, a message is not the sender's delivery.
    m_sender->SendMessage(&h, 3, 0, 0);
    // The delivery before left 2 here, so the 0 was written by the handler during this send.
    EXPECT_EQ(deliveringDuring, 0);
}

TEST_F(MessageQueueTest, AHandlerThatGoesTakesItsMessagesWithIt)
{
    RecordingHandler stays("stays");
    // On the heap, so that it can go in the middle of the test while its messages are queued.
    auto* goes = new RecordingHandler("goes");
    m_sender->PostMessage(goes, 1, 0, 0, 0);
    m_sender->PostMessage(nullptr, 2, 0, 0, 0);
    m_sender->PostMessage(&stays, 3, 0, 0, 0);
    m_sender->PostMessage(goes, 4, 0, 0, kNever);
    delete goes;
    // Messages 1 and 4 were addressed to the deleted handler and went with it. Message 2 names no
    // handler, so it stays and reaches whoever is left.
    EXPECT_EQ(m_sender->GetMsgQCount(), 2u);
    EXPECT_EQ(CMessageHandler::GetMessageHandlers().GetCount(), 1u);
    Idle();
    Idle();
    Idle();
    EXPECT_EQ(sDelivered, (std::vector<Delivery>{{"stays", 2, 0, 0}, {"stays", 3, 0, 0}}));

    // A handler deleted by another during a delivery to all is passed over.
    auto* victim = new RecordingHandler("victim");
    // The victim was constructed after stays and so comes later in the order: it is gone before
    // its turn. Send only one message with this hook set, since a second would delete the victim
    // twice.
    stays.onMessage = [&](int32_t) { delete victim; };
    sDelivered.clear();
    m_sender->SendMessage(nullptr, 5, 0, 0);
    EXPECT_EQ(sDelivered, (std::vector<Delivery>{{"stays", 5, 0, 0}}));
}

// Replaced senders are deleted; the one current sender is known to all.
class CountedSender : public CMessageSender {
public:
    explicit CountedSender(int& deleted) : m_deleted(deleted) {}
    ~CountedSender() override { ++m_deleted; }

private:
    // Refers to the test's own counter, which can still be read once the sender is gone.
    int& m_deleted;
};

TEST_F(MessageQueueTest, ANewSenderReplacesTheCurrentOne)
{
    // The fixture must give up ownership first, or its pointer would delete the same sender a
    // second time.
    m_sender.release(); // replaced below, and deleted by its replacement
    int deleted = 0;
    auto* first = new CountedSender(deleted);
    EXPECT_EQ(CMessageSender::GetCurrentSender(), first);
    // The constructor deletes the sender it replaces, so senders replaced this way must be on the
    // heap and have no other owner.
    auto* second = new CountedSender(deleted);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CMessageSender::GetCurrentSender(), second);
    RecordingHandler h("h");
    second->PostMessage(&h, 1, 0, 0, kNever);
    delete second; // undelivered messages go with it
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(CMessageSender::GetCurrentSender(), nullptr);
    EXPECT_TRUE(sDelivered.empty());
    // The fixture's pointer has been empty since the release; this gives it a current sender again
    // before h goes out of scope.
    m_sender = std::make_unique<CMessageSender>();
}

// A worker thread posts; the main thread's idle processing delivers on the main thread.
class PostingThread : public CThread {
public:
    explicit PostingThread(CMessageHandler* to) : CThread(kDriverThreadOptions, kDriverThreadStack), m_to(to) {}

protected:
    // Each turn posts one message, sends another and then suspends itself, so a single Resume
    // yields exactly one of each.
    void* Run() override
    {
        for (;;) {
            CMessageSender::GetCurrentSender()->PostMessage(nullptr, kMessageShowError, uintptr_t(-43), 0, 0);
            CMessageSender::GetCurrentSender()->SendMessage(m_to, 3, 0, 0); // at once, here
            Suspend();
        }
        return nullptr;
    }

private:
    CMessageHandler* m_to;
};

TEST_F(MessageQueueTest, WorkersPostAndTheIdlersDeliverOnTheMainThread)
{
    std::vector<ThreadID> threads;
    RecordingHandler h("h");
    h.onMessage = [&](int32_t) {
        ThreadID current = 0;
        GetCurrentThread(&current);
        threads.push_back(current);
    };
    auto* worker = new PostingThread(&h);
    CThread::SetMainThreadID(0);
    worker->Resume();
    // The worker runs while the main thread yields. Its posted message stays queued, as no idle
    // call has been made yet.
    CThread::Yield(nullptr);
    ASSERT_EQ(sDelivered.size(), 1u); // the one sent at once
    EventRecord event{};
    // Reaches the sender through the list of idlers instead of calling it directly, which shows
    // that it is registered there.
    LPeriodical::DevoteTimeToIdlers(event);
    ASSERT_EQ(sDelivered.size(), 2u);
    EXPECT_EQ(sDelivered[1], (Delivery{"h", 1800, uintptr_t(-43), 0}));
    ASSERT_EQ(threads.size(), 2u);
    // The hook noted the thread of each delivery: a sent message is handled on the sending thread,
    // a posted one on the thread that does the idle processing.
    EXPECT_EQ(threads[0], worker->GetThreadID());
    EXPECT_EQ(threads[1], ThreadID(kApplicationThreadID));
    CThread::CleanupThreads();
}

} // namespace
