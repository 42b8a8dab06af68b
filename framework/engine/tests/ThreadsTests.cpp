// Cooperative threads: made suspended, resumed per job, suspending themselves; the yield rule;
// keeping the client's thread stopped around device calls; deleting and cleaning up.
#include "framework/engine/CThread.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> sLog;

// A worker that does one job per Resume: it logs, yields as often as asked, and suspends.
class JobThread : public CThread {
public:
    JobThread(std::string name, int yields = 0)
        : CThread(kDriverThreadOptions, kDriverThreadStack), m_name(std::move(name)), m_yields(yields)
    {
    }
    ~JobThread() override { sLog.push_back(m_name + " deleted"); }

    int jobs = 0;
    bool stopMain = false;
    ThreadState mainStateInGuard = 0xFF;

protected:
    void* Run() override
    {
        struct Frame {
            std::string name;
            ~Frame() { sLog.push_back(name + " unwound"); }
        } frame{m_name};
        for (;;) {
            ++jobs;
            sLog.push_back(m_name + " job " + std::to_string(jobs));
            for (int i = 0; i < m_yields; ++i) {
                if (stopMain) {
                    StStopMainThread stop(GetMainThreadID());
                    GetThreadState(kApplicationThreadID, &mainStateInGuard);
                    Yield(nullptr); // the client's thread cannot take the turn
                    sLog.push_back(m_name + " still running");
                } else {
                    Yield(nullptr);
                }
                sLog.push_back(m_name + " back " + std::to_string(i + 1));
            }
            Suspend();
        }
        return nullptr;
    }

private:
    std::string m_name;
    int m_yields;
};

class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sLog.clear();
        CThread::SetMainThreadID(0);
    }
    void TearDown() override
    {
        CThread::CleanupThreads();
        EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
    }
};

TEST_F(ThreadsTest, MadeSuspendedAndRunOneJobPerResume)
{
    auto* worker = new JobThread("A");
    EXPECT_EQ(CThread::GetMainThreadID(), ThreadID(kApplicationThreadID));
    EXPECT_EQ(worker->GetState(), kStoppedThreadState);
    ASSERT_EQ(CThread::GetThreads().GetCount(), 1u);
    EXPECT_EQ(CThread::GetThreads()[1], worker);

    CThread::Yield(nullptr); // nobody ready: no switch
    EXPECT_TRUE(sLog.empty());

    worker->Resume();
    EXPECT_EQ(worker->GetState(), kReadyThreadState);
    EXPECT_TRUE(sLog.empty()); // resuming does not switch
    CThread::Yield(nullptr);
    EXPECT_EQ(sLog, (std::vector<std::string>{"A job 1"}));
    EXPECT_EQ(worker->GetState(), kStoppedThreadState);

    worker->Resume();
    CThread::Yield(worker);
    EXPECT_EQ(worker->jobs, 2);
    EXPECT_EQ(worker->GetState(), kStoppedThreadState);
}

TEST_F(ThreadsTest, TheMainThreadGivesEveryReadyWorkerATurn)
{
    auto* a = new JobThread("A");
    auto* b = new JobThread("B");
    auto* c = new JobThread("C"); // stays stopped
    a->Resume();
    b->Resume();
    CThread::Yield(nullptr);
    EXPECT_EQ(sLog, (std::vector<std::string>{"A job 1", "B job 1"}));
    EXPECT_EQ(c->jobs, 0);
    EXPECT_EQ(a->GetState(), kStoppedThreadState);
    EXPECT_EQ(b->GetState(), kStoppedThreadState);
}

TEST_F(ThreadsTest, AWorkerGivesOtherReadyWorkersATurnBeforeTheMainThread)
{
    auto* a = new JobThread("A", 1);
    auto* b = new JobThread("B");
    a->Resume();
    b->Resume();
    CThread::Yield(nullptr);
    // B's turn came from A's yield, before A got back.
    EXPECT_EQ(sLog, (std::vector<std::string>{"A job 1", "B job 1"}));
    EXPECT_EQ(b->GetState(), kStoppedThreadState);
    for (int turn = 0; turn < 5 && a->GetState() != kStoppedThreadState; ++turn)
        CThread::Yield(nullptr);
    EXPECT_EQ(sLog, (std::vector<std::string>{"A job 1", "B job 1", "A back 1"}));
    EXPECT_EQ(b->jobs, 1);
}

TEST_F(ThreadsTest, AWorkerAloneYieldsToTheMainThreadOnly)
{
    auto* a = new JobThread("A", 2);
    a->Resume();
    CThread::Yield(nullptr);
    sLog.push_back("main");
    CThread::Yield(nullptr);
    sLog.push_back("main");
    CThread::Yield(nullptr);
    EXPECT_EQ(sLog, (std::vector<std::string>{"A job 1", "main", "A back 1", "main", "A back 2"}));
}

TEST_F(ThreadsTest, StoppedMainThreadGetsNoTurnUntilTheGuardEnds)
{
    auto* a = new JobThread("A", 1);
    a->stopMain = true;
    a->Resume();
    CThread::Yield(nullptr);
    sLog.push_back("main");
    EXPECT_EQ(a->mainStateInGuard, kStoppedThreadState);
    EXPECT_EQ(sLog, (std::vector<std::string>{"A job 1", "A still running", "A back 1", "main"}));
    ThreadState state = 0xFF;
    GetThreadState(kApplicationThreadID, &state);
    EXPECT_EQ(state, kRunningThreadState);
}

TEST_F(ThreadsTest, TheGuardLeavesAThreadItDidNotStopAlone)
{
    auto* a = new JobThread("A");
    {
        StStopMainThread stop(a->GetThreadID()); // already stopped
    }
    EXPECT_EQ(a->GetState(), kStoppedThreadState);
    a->Resume();
    {
        StStopMainThread stop(a->GetThreadID());
        EXPECT_EQ(a->GetState(), kStoppedThreadState);
    }
    EXPECT_EQ(a->GetState(), kReadyThreadState);
    {
        StStopMainThread running(0); // the calling thread runs: nothing to stop
        StStopMainThread unknown(9999);
    }
    ThreadState state = 0xFF;
    GetThreadState(kApplicationThreadID, &state);
    EXPECT_EQ(state, kRunningThreadState);
}

TEST_F(ThreadsTest, DeletingAParkedThreadUnwindsItWhileTheObjectLives)
{
    auto* a = new JobThread("A", 1);
    auto* b = new JobThread("B");
    a->Resume();
    CThread::Yield(nullptr); // A parks inside its yield
    sLog.clear();
    a->DeleteThread();
    EXPECT_EQ(sLog, (std::vector<std::string>{"A unwound", "A deleted"}));
    ASSERT_EQ(CThread::GetThreads().GetCount(), 1u);
    EXPECT_EQ(CThread::GetThreads()[1], b);

    // The last one goes; a thread made afterwards runs as the first did.
    delete b;
    EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
    auto* c = new JobThread("C");
    c->Resume();
    CThread::Yield(nullptr);
    EXPECT_EQ(c->jobs, 1);
}

TEST_F(ThreadsTest, CleanupDeletesEveryThreadAndForgetsTheMainThread)
{
    new JobThread("A");
    auto* b = new JobThread("B", 1);
    b->Resume();
    CThread::Yield(nullptr);
    sLog.clear();
    CThread::CleanupThreads();
    EXPECT_EQ(sLog, (std::vector<std::string>{"A deleted", "B unwound", "B deleted"}));
    EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
    EXPECT_EQ(CThread::GetMainThreadID(), 0u);
    CThread::SetMainThreadID(77);
    CThread::CleanupThreads(); // an empty list: only the main thread is forgotten
    EXPECT_EQ(CThread::GetMainThreadID(), 0u);
}

// A thread whose body returns at once.
class ShortThread : public CThread {
public:
    ShortThread() : CThread(kDriverThreadOptions, kDriverThreadStack) {}

protected:
    void* Run() override { return nullptr; }
};

// A thread that deletes itself when its one job is done.
class OneShotThread : public CThread {
public:
    OneShotThread() : CThread(kDriverThreadOptions, kDriverThreadStack) {}
    ~OneShotThread() override { sLog.push_back("one-shot deleted"); }

protected:
    void* Run() override
    {
        sLog.push_back("one-shot job");
        DeleteThread();
        sLog.push_back("one-shot after its deletion"); // never reached
        return nullptr;
    }
};

TEST_F(ThreadsTest, AThreadMayDeleteItself)
{
    CThread* thread = new OneShotThread;
    thread->Resume();
    CThread::Yield(nullptr);
    sLog.push_back("main");
    EXPECT_EQ(sLog, (std::vector<std::string>{"one-shot job", "one-shot deleted", "main"}));
    EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
}

TEST_F(ThreadsTest, ThreadManagerFailuresAreThrown)
{
    auto* ended = new ShortThread;
    ended->Resume();
    CThread::Yield(nullptr);
    // Its Thread Manager thread is gone; the object stays until its owner deletes it.
    EXPECT_THROW(ended->GetState(), LException);
    try {
        ended->Resume();
        FAIL();
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), threadNotFoundErr);
    }
    ended->DeleteThread();

    // Made from an OS thread the Thread Manager does not schedule: refused, and not listed.
    ExceptionCode code = 0;
    std::thread outsider([&] {
        try {
            new ShortThread;
        } catch (const LException& e) {
            code = e.GetErrorCode();
        }
    });
    outsider.join();
    EXPECT_EQ(code, threadProtocolErr);
    EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
}

} // namespace
