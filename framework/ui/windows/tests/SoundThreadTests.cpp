// The end-of-scan sound thread through the movie toolbox and its timed output (no audio device
// is needed): one file played from its start once per resume, cut at its limit, stopped for the
// next one, nothing played for what is no sound, the toolbox left after every cycle.
#include "framework/twain/CIop.h"
#include "framework/twain/DriverWindows.h"
#include "framework/ui/windows/CSoundThread.h"
#include "platform/core/MacTime.h"
#include "platform/quicktime/QuickTimeTestAPI.h"
#include "platform/quicktime/tests/SoundFiles.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;

FSSpec SpecOf(const fs::path& path)
{
    FSRef ref;
    FSSpec spec{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    return spec;
}

// Seconds of sound the timed output took.
double SecondsPlayed() { return double(quicktime_test::TimedFramesPlayed()) / kRate; }

class SoundThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VELMORA_AUDIO_OUTPUT", "none", 1);
        CThread::SetMainThreadID(0);
        quicktime_test::ResetTimedFrames();
    }
    void TearDown() override
    {
        CThread::CleanupThreads();
        EXPECT_EQ(quicktime_test::MoviesEntered(), 0);
        EXPECT_EQ(CSoundThread::GetReference().Get(), 0);
    }

    FSSpec Tone(const char* name, double seconds)
    {
        const fs::path path = m_root.root() / name;
        EXPECT_TRUE(qttest::WriteTone(path.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, seconds, kRate));
        return SpecOf(path);
    }
    // Resumes the thread and gives it turns until it has suspended itself; the ticks it took.
    static UInt32 PlayCycle(CThread* thread)
    {
        const UInt32 start = TickCount();
        thread->Resume();
        while (thread->GetState() != kStoppedThreadState) {
            CThread::Yield(nullptr);
            EXPECT_LT(TickCount() - start, 1200u) << "the cycle does not end";
            if (TickCount() - start >= 1200u)
                break;
        }
        return TickCount() - start;
    }

    testsupport::TempRoot m_root;
};

} // namespace

TEST_F(SoundThread, ALongSoundIsCutAtItsLimit)
{
    CThread* thread = NewSoundThread(Tone("long.wav", 4.0), 30);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetState(), kStoppedThreadState);
    const UInt32 ticks = PlayCycle(thread);
    EXPECT_GE(ticks, 29u);
    EXPECT_LT(ticks, 120u);
    EXPECT_LT(SecondsPlayed(), 2.0);
    EXPECT_EQ(quicktime_test::MoviesEntered(), 0);
    thread->DeleteThread();
}

TEST_F(SoundThread, AShortSoundPlaysToItsEndOncePerResume)
{
    auto* thread = new CSoundThread(Tone("short.wav", 0.25), 300);
    EXPECT_LT(PlayCycle(thread), 120u);
    EXPECT_NEAR(SecondsPlayed(), 0.25, 0.06);
    // The next resume plays it again from its start.
    EXPECT_LT(PlayCycle(thread), 120u);
    EXPECT_NEAR(SecondsPlayed(), 0.5, 0.1);
    thread->DeleteThread();
}

// A new scan ending while the sound still plays: the sound stops at its next turn, and the new
// file plays whole, from its start.
TEST_F(SoundThread, ANewSoundStopsThePlayingOne)
{
    auto* thread = new CSoundThread; // the windows' idle thread
    thread->SetPlayInfo(Tone("first.wav", 4.0), 300);
    thread->Resume();
    const UInt32 start = TickCount();
    while (TickCount() - start < 12)
        CThread::Yield(nullptr);
    ASSERT_NE(thread->GetState(), kStoppedThreadState);

    thread->SetPlayInfo(Tone("second.wav", 0.25), 300);
    EXPECT_EQ(thread->GetState(), kStoppedThreadState);
    EXPECT_LT(SecondsPlayed(), 1.5);
    quicktime_test::ResetTimedFrames();
    PlayCycle(thread);
    EXPECT_NEAR(SecondsPlayed(), 0.25, 0.06);
    thread->DeleteThread();
}

// What is no sound plays nothing; the cycle ends as after a sound, and the thread plays the
// next file it is given.
TEST_F(SoundThread, WhatIsNoSoundPlaysNothing)
{
    const fs::path text = m_root.root() / "notes.txt";
    qttest::WriteTone((m_root.root() / "unused.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, kRate);
    std::ofstream(text) << "not a sound at all";
    const fs::path empty = m_root.root() / "empty.aiff";
    std::ofstream(empty).flush();
    const fs::path missing = m_root.root() / "gone.wav";
    qttest::WriteTone(missing.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, kRate);
    const FSSpec gone = SpecOf(missing);
    fs::remove(missing);

    // A stored name that reaches out of its folder is refused by the File Manager.
    Tone("inside.wav", 0.1);
    fs::create_directories(m_root.root() / "sub");
    qttest::WriteTone((m_root.root() / "sub" / "placeholder.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, kRate);
    FSSpec outside = SpecOf(m_root.root() / "sub" / "placeholder.wav");  // in sub/, naming ../inside.wav
    const char* climb = "../inside.wav";
    outside.name[0] = UInt8(std::strlen(climb));
    std::memcpy(outside.name + 1, climb, outside.name[0]);

    auto* thread = new CSoundThread;
    for (const FSSpec& file : {SpecOf(text), SpecOf(empty), gone, outside, FSSpec{}}) {
        thread->SetPlayInfo(file, 300);
        EXPECT_LT(PlayCycle(thread), 60u);
        EXPECT_EQ(SecondsPlayed(), 0.0);
        EXPECT_EQ(quicktime_test::MoviesEntered(), 0);
    }
    thread->SetPlayInfo(Tone("after.wav", 0.1), 300);
    PlayCycle(thread);
    EXPECT_GT(SecondsPlayed(), 0.05);
    thread->DeleteThread();
}

// The window that holds the thread goes while the sound plays: the movie and the toolbox go
// with the thread.
TEST_F(SoundThread, DeletedWhilePlayingLeavesTheToolbox)
{
    auto* thread = new CSoundThread(Tone("long.wav", 4.0), 300);
    thread->Resume();
    const UInt32 start = TickCount();
    while (TickCount() - start < 6)
        CThread::Yield(nullptr);
    ASSERT_EQ(quicktime_test::MoviesEntered(), 1);
    thread->DeleteThread();
    EXPECT_EQ(quicktime_test::MoviesEntered(), 0);
}

// The source controller's end-of-transfer sound: played through to its end, or cut at 300
// ticks (5 seconds), before the transfer call returns.
TEST_F(SoundThread, TheControllerPlaysASoundForAtMostFiveSeconds)
{
    class Controller : public CIop {
    public:
        Controller() : CIop(nullptr) {}
        bool IsDsEvent(EventRecord*) override { return false; }
        void ProcessNextEvent(EventRecord*) override {}
    } controller;
    UInt32 start = TickCount();
    controller.PlaySound(Tone("done.wav", 0.3));
    EXPECT_NEAR(SecondsPlayed(), 0.3, 0.06);
    EXPECT_LT(TickCount() - start, 120u);

    quicktime_test::ResetTimedFrames();
    start = TickCount();
    controller.PlaySound(Tone("long.wav", 8.0));
    const UInt32 ticks = TickCount() - start;
    EXPECT_GE(ticks, 299u);
    EXPECT_LT(ticks, 420u);
    EXPECT_LT(SecondsPlayed(), 6.5);
    EXPECT_TRUE(CThread::GetThreads().GetCount() == 0) << "the controller deletes its thread";
}
