// The movie toolbox playing sounds: files recognised by their contents, each kind decoded and
// played in real time (through the timed output here), a long sound cut at 300 ticks the way
// the end-of-scan sound is, pausing and rewinding, and the toolbox's entry count.
#include "SoundFiles.h"

#include "platform/core/MacTime.h"
#include "platform/files/PosixBridge.h"
#include "platform/quicktime/Movies.h"
#include "platform/quicktime/QuickTimeTestAPI.h"
#include "platform/quicktime/SoundSource.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace qttest;

namespace {

class Movies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No sound device is needed: the timed output plays in real time and sounds nothing.
        setenv("VELMORA_AUDIO_OUTPUT", "none", 1);
        quicktime_test::ResetTimedFrames();
        ASSERT_EQ(EnterMovies(), noErr);
    }
    void TearDown() override
    {
        ExitMovies();
        unsetenv("VELMORA_AUDIO_OUTPUT");
        unsetenv("VELMORA_SOUNDFONT");
    }
    std::string PathOf(const std::string& name) { return (m_root.root() / name).string(); }
    FSSpec SpecOf(const std::string& name)
    {
        FSSpec spec{};
        const OSErr err = platform::files::SpecFromPath(PathOf(name), spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }
    // Opens the file as a movie the way the sound thread does; nil with the error noted.
    Movie Open(const std::string& name, OSErr* err = nullptr)
    {
        FSSpec spec = SpecOf(name);
        SInt16 ref = 0;
        OSErr e = OpenMovieFile(&spec, &ref, fsRdPerm);
        Movie movie = nullptr;
        if (e == noErr) {
            SInt16 resId = 0;
            e = NewMovieFromFile(&movie, ref, &resId, nullptr, newMovieActive, nullptr);
            CloseMovieFile(ref);
        }
        if (err)
            *err = e;
        return movie;
    }
    // Plays until done or the tick limit, giving time as the sound thread does; the ticks taken.
    UInt32 PlayFor(Movie movie, UInt32 maxTicks)
    {
        const UInt32 start = TickCount(), deadline = start + maxTicks;
        StartMovie(movie);
        while (!IsMovieDone(movie) && TickCount() < deadline) {
            MoviesTask(movie, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return TickCount() - start;
    }
    testsupport::TempRoot m_root;
};

TEST_F(Movies, EachKindOfFileIsKnownByItsContents)
{
    struct Case {
        const char* name;
        int format;  // 0: not a sampled sound
        quicktime::SoundKind kind;
    };
    const Case cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, quicktime::SoundKind::sampled},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, quicktime::SoundKind::sampled},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, quicktime::SoundKind::sampled},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTone(PathOf(c.name), c.format, 0.5)) << c.name;
        std::ifstream in(PathOf(c.name), std::ios::binary);
        uint8_t head[16] = {};
        in.read(reinterpret_cast<char*>(head), sizeof head);
        EXPECT_EQ(quicktime::SniffSoundKind(head, size_t(in.gcount())), c.kind) << c.name;
        std::string why;
        auto source = quicktime::OpenSoundSource(PathOf(c.name), &why);
        ASSERT_NE(source, nullptr) << c.name << ": " << why;
        EXPECT_NEAR(source->Seconds(), 0.5, 0.06) << c.name;
    }
    WriteBytes(PathOf("piece.mid"), Piece(2));
    WriteBytes(PathOf("notes.txt"), {'R', 'I', 'F', 'F', 'n', 'o', 't', 'e', 's'});
    uint8_t midiHead[] = {'M', 'T', 'h', 'd'};
    EXPECT_EQ(quicktime::SniffSoundKind(midiHead, 4), quicktime::SoundKind::midi);
    EXPECT_EQ(quicktime::OpenSoundSource(PathOf("notes.txt")), nullptr);
    // The name says nothing: a WAV named .mid plays as a WAV.
    ASSERT_TRUE(WriteTone(PathOf("renamed.mid"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2));
    auto renamed = quicktime::OpenSoundSource(PathOf("renamed.mid"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Rate(), 22050);
}

TEST_F(Movies, ASoundPlaysInRealTimeToItsEnd)
{
    ASSERT_TRUE(WriteTone(PathOf("short.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5));
    Movie movie = Open("short.wav");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(GetMovieDuration(movie), 500);
    EXPECT_EQ(GetMovieTimeScale(movie), 1000);
    EXPECT_FALSE(IsMovieDone(movie));
    EXPECT_FALSE(quicktime_test::PlaysThroughDevice(movie));
    const UInt32 ticks = PlayFor(movie, 600);
    EXPECT_TRUE(IsMovieDone(movie));
    EXPECT_GE(ticks, 28u);  // half a second is 30 ticks
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), 11025u);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 500);
    MoviesTask(movie, 0);
    EXPECT_EQ(GetMoviesError(), noErr);
    DisposeMovie(movie);
}

TEST_F(Movies, ALongSoundIsCutAt300Ticks)
{
    ASSERT_TRUE(WriteTone(PathOf("long.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 10.0));
    Movie movie = Open("long.aiff");
    ASSERT_NE(movie, nullptr);
    const UInt32 ticks = PlayFor(movie, 300);
    EXPECT_FALSE(IsMovieDone(movie));  // still playing at the deadline
    DisposeMovie(movie);                // the cut: the sound stops at once
    const double played = double(quicktime_test::TimedFramesPlayed()) / 22050;
    EXPECT_GE(ticks, 300u);
    EXPECT_LE(played, 5.1);  // nothing past the cut (a piece is 23 ms)
    EXPECT_GT(played, 4.0);  // and it played until then (a loaded machine lags a little)
    // Nothing plays on after the cut.
    const uint64_t atCut = quicktime_test::TimedFramesPlayed();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), atCut);
}

TEST_F(Movies, ANamedSoundDevicePlaysTheSoundAndOneThatCannotOpenLeavesTheTimedOutput)
{
    ASSERT_TRUE(WriteTone(PathOf("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.3));
    // ALSA's null device takes what it is given and sounds nothing.
    setenv("VELMORA_AUDIO_OUTPUT", "alsa:null", 1);
    Movie movie = Open("tone.wav");
    ASSERT_NE(movie, nullptr);
    PlayFor(movie, 600);
    EXPECT_TRUE(IsMovieDone(movie));
    EXPECT_TRUE(quicktime_test::PlaysThroughDevice(movie));
    EXPECT_EQ(GetMovieTime(movie, nullptr), 300);
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), 0u);
    DisposeMovie(movie);

    setenv("VELMORA_AUDIO_OUTPUT", "alsa:no-such-device", 1);
    movie = Open("tone.wav");
    ASSERT_NE(movie, nullptr);
    PlayFor(movie, 600);
    EXPECT_TRUE(IsMovieDone(movie));
    EXPECT_FALSE(quicktime_test::PlaysThroughDevice(movie));
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), uint64_t(0.3 * 22050));
    DisposeMovie(movie);
}

TEST_F(Movies, PausingRewindingAndPlayingAgain)
{
    ASSERT_TRUE(WriteTone(PathOf("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.4));
    Movie movie = Open("tone.wav");
    ASSERT_NE(movie, nullptr);
    StartMovie(movie);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    StopMovie(movie);
    const TimeValue paused = GetMovieTime(movie, nullptr);
    EXPECT_GT(paused, 50);
    EXPECT_LT(paused, 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(GetMovieTime(movie, nullptr), paused);  // a pause holds the place
    PlayFor(movie, 600);
    EXPECT_TRUE(IsMovieDone(movie));
    GoToBeginningOfMovie(movie);
    EXPECT_EQ(GetMovieTime(movie, nullptr), 0);
    EXPECT_FALSE(IsMovieDone(movie));
    quicktime_test::ResetTimedFrames();
    PlayFor(movie, 600);
    EXPECT_TRUE(IsMovieDone(movie));
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), uint64_t(0.4 * 22050));
    DisposeMovie(movie);
}

TEST_F(Movies, MidiPlaysWithTheSoundFontOrAsSilenceForItsLength)
{
    WriteBytes(PathOf("piece.mid"), Piece(2));  // one second
    if (!quicktime::SoundFontPath().empty()) {
        auto source = quicktime::OpenSoundSource(PathOf("piece.mid"));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->Rate(), 44100);
        EXPECT_NEAR(source->Seconds(), 1.5, 0.01);  // with the release
        std::vector<int16_t> block(44100 * 2);
        size_t frames = source->Read(block.data(), 22050);
        int loudest = 0;
        for (size_t i = 0; i < frames * 2; ++i)
            loudest = std::max(loudest, std::abs(int(block[i])));
        EXPECT_GT(loudest, 100);  // the note sounds
    }
    // Without a SoundFont the piece is its length of silence.
    setenv("VELMORA_SOUNDFONT", PathOf("none.sf2").c_str(), 1);
    EXPECT_EQ(quicktime::SoundFontPath(), "");
    Movie movie = Open("piece.mid");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(GetMovieDuration(movie), 1000);
    PlayFor(movie, 600);
    EXPECT_TRUE(IsMovieDone(movie));
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), 44100u);
    DisposeMovie(movie);

    // A damaged MIDI file is no movie.
    auto damaged = Piece(2);
    damaged.resize(damaged.size() - 2);
    WriteBytes(PathOf("damaged.mid"), damaged);
    OSErr err = noErr;
    EXPECT_EQ(Open("damaged.mid", &err), nullptr);
    EXPECT_EQ(err, noMovieFound);
}

TEST_F(Movies, ErrorsOfTheToolbox)
{
    OSErr err = noErr;
    EXPECT_EQ(Open("missing.wav", &err), nullptr);
    EXPECT_EQ(err, fnfErr);
    WriteBytes(PathOf("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(Open("text.wav", &err), nullptr);
    EXPECT_EQ(err, noMovieFound);
    ASSERT_TRUE(WriteTone(PathOf("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1));
    FSSpec spec = SpecOf("tone.wav");
    SInt16 ref = 0;
    EXPECT_EQ(OpenMovieFile(&spec, &ref, fsRdWrPerm), permErr);
    ASSERT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), noErr);
    Movie movie = nullptr;
    SInt16 other = 128;
    EXPECT_EQ(NewMovieFromFile(&movie, ref, &other, nullptr, newMovieActive, nullptr), noMovieFound);
    EXPECT_EQ(CloseMovieFile(ref), noErr);
    EXPECT_EQ(CloseMovieFile(ref), rfNumErr);
    EXPECT_EQ(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), rfNumErr);

    // A movie that is not one: answered, not followed.
    auto* bogus = reinterpret_cast<Movie>(&spec);
    StartMovie(bogus);
    EXPECT_EQ(GetMoviesError(), invalidMovie);
    EXPECT_TRUE(IsMovieDone(bogus));
    DisposeMovie(bogus);

    // The toolbox entered twice needs leaving twice; left, it refuses movie files.
    EXPECT_EQ(EnterMovies(), noErr);
    EXPECT_EQ(quicktime_test::MoviesEntered(), 2);
    ExitMovies();
    EXPECT_EQ(quicktime_test::MoviesEntered(), 1);
    ExitMovies();
    EXPECT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), movieToolboxUninitialized);
    EnterMovies();  // for TearDown
}

TEST_F(Movies, InactiveMoviesDoNotPlayAndLeavingTheToolboxStopsWhatPlays)
{
    ASSERT_TRUE(WriteTone(PathOf("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5.0));
    FSSpec spec = SpecOf("tone.wav");
    SInt16 ref = 0;
    ASSERT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), noErr);
    Movie inactive = nullptr;
    ASSERT_EQ(NewMovieFromFile(&inactive, ref, nullptr, nullptr, 0, nullptr), noErr);
    StartMovie(inactive);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), 0u);
    Movie playing = nullptr;
    ASSERT_EQ(NewMovieFromFile(&playing, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
    CloseMovieFile(ref);
    StartMovie(playing);
    // Wait until the sound is under way (a loaded machine can be slow to start its thread).
    for (int i = 0; i < 500 && quicktime_test::TimedFramesPlayed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ExitMovies();  // the last leaving frees both movies and stops the sound
    const uint64_t atExit = quicktime_test::TimedFramesPlayed();
    EXPECT_GT(atExit, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(quicktime_test::TimedFramesPlayed(), atExit);
    EnterMovies();  // for TearDown
}

}  // namespace
