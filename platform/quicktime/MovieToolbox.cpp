// The movie toolbox: its entry count, open movie files and movies.
#include "platform/quicktime/Movies.h"

#include "platform/files/PosixBridge.h"
#include "platform/quicktime/MoviePlayback.h"
#include "platform/quicktime/QuickTimeTestAPI.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>

// Movie is a bare pointer to one of these. The record owns its playback, so deleting it destroys
// the player too; active is set at creation, and StartMovie alone looks at it.
struct MovieRecord {
    std::unique_ptr<quicktime::MoviePlayback> playback;
    bool active = true;
};

namespace {

// The functions declared in the headers take lock before they touch the rest. Answer and Live do
// not lock, so their callers must already hold it.
struct Toolbox {
    std::recursive_mutex lock;
    int entered = 0;
    OSErr lastError = noErr;
    std::map<SInt16, std::string> files;  // open movie files by reference number
    std::set<Movie> movies;
};

Toolbox& T()
{
    // Never deleted, so the toolbox can still be used while other static objects are destroyed at
    // exit.
    static Toolbox* toolbox = new Toolbox;
    return *toolbox;
}

OSErr Answer(OSErr err)
{
    T().lastError = err;
    return err;
}

// The movie when it is one of ours (the error noted otherwise).
MovieRecord* Live(Movie m)
{
    // The pointer is looked up by its value and not followed, so a foreign or already disposed one
    // ends in invalidMovie instead of a bad read.
    if (!m || !T().movies.count(m)) {
        Answer(invalidMovie);
        return nullptr;
    }
    return m;
}

}  // namespace

OSErr EnterMovies()
{
    std::lock_guard guard(T().lock);
    ++T().entered;
    return Answer(noErr);
}

void ExitMovies()
{
    std::lock_guard guard(T().lock);
    // An exit too many is refused here, which keeps the count from going below zero.
    if (T().entered == 0) {
        Answer(movieToolboxUninitialized);
        return;
    }
    // Leaving the last time stops and frees what is still there.
    if (--T().entered == 0) {
        // Deleting a record destroys its playback. The set holds stale pointers until the clear
        // below, which the lock hides from other callers.
        for (Movie m : T().movies)
            delete m;
        T().movies.clear();
        // Reference numbers that were never closed are given back, so they do not stay reserved
        // after the toolbox is left.
        for (const auto& [ref, path] : T().files)
            platform::files::ReleaseAccessPathNumber(ref);
        T().files.clear();
    }
    Answer(noErr);
}

OSErr GetMoviesError()
{
    std::lock_guard guard(T().lock);
    // Reading does not reset the error: a second call gives the same answer.
    return T().lastError;
}

OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission)
{
    std::lock_guard guard(T().lock);
    if (!fileSpec || !resRefNum)
        return Answer(paramErr);
    *resRefNum = 0;
    // The result was zeroed first, so from here on each refusal leaves the caller with reference
    // number 0.
    if (T().entered == 0)
        return Answer(movieToolboxUninitialized);
    if (permission != fsRdPerm && permission != fsCurPerm)
        return Answer(permErr);  // sounds are only read
    std::string path;
    if (OSErr err = platform::files::PathFromSpec(*fileSpec, path); err != noErr)
        return Answer(err);
    struct stat st {};
    // A directory or a device is answered like a missing file.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Answer(fnfErr);
    SInt16 ref = 0;
    if (OSErr err = platform::files::ReserveAccessPathNumber(path, false, 2, ref); err != noErr)
        return Answer(err);
    // The path is what NewMovieFromFile later opens the sound by; the number is just the key to
    // it.
    T().files[ref] = path;
    *resRefNum = ref;
    return Answer(noErr);
}

OSErr CloseMovieFile(SInt16 resRefNum)
{
    std::lock_guard guard(T().lock);
    auto it = T().files.find(resRefNum);
    // A second close of the same number ends here, before anything is released twice. Movies made
    // from the file are not touched, as each has its own source.
    if (it == T().files.end())
        return Answer(rfNumErr);
    platform::files::ReleaseAccessPathNumber(resRefNum);
    T().files.erase(it);
    return Answer(noErr);
}

OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName, SInt16 newMovieFlags,
                       Boolean* dataRefWasChanged)
{
    std::lock_guard guard(T().lock);
    if (!theMovie)
        return Answer(paramErr);
    *theMovie = nullptr;
    if (dataRefWasChanged)
        *dataRefWasChanged = false;
    if (T().entered == 0)
        return Answer(movieToolboxUninitialized);
    auto it = T().files.find(resRefNum);
    if (it == T().files.end())
        return Answer(rfNumErr);
    // A sound file holds one movie: its data, the first and only.
    if (resId && *resId != 0 && *resId != movieInDataForkResID)
        return Answer(noMovieFound);
    // The source is opened before the record is made, so a file that cannot be played leaves
    // nothing to free.
    auto source = quicktime::OpenSoundSource(it->second);
    if (!source)
        return Answer(noMovieFound);
    auto* movie = new MovieRecord;
    movie->playback = std::make_unique<quicktime::MoviePlayback>(it->second, std::move(source));
    // Of the flags only newMovieActive counts; with flags of 0 the movie is made but StartMovie
    // will not play it.
    movie->active = (newMovieFlags & newMovieActive) != 0;
    if (resId)
        *resId = movieInDataForkResID;
    // A Pascal string starts with its length, so a zero there makes the name empty.
    if (resName)
        resName[0] = 0;
    // From here Live accepts the movie, and the last ExitMovies frees it if DisposeMovie has not.
    T().movies.insert(movie);
    *theMovie = movie;
    return Answer(noErr);
}

void DisposeMovie(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    // Live has already noted invalidMovie, so returning without an Answer keeps that error.
    if (!Live(theMovie))
        return;
    // Taken out of the set first, so the set never names a freed record.
    T().movies.erase(theMovie);
    delete theMovie;
    Answer(noErr);
}

void StartMovie(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    MovieRecord* m = Live(theMovie);
    if (!m)
        return;
    // An inactive movie does not play.
    if (m->active)
        m->playback->Start();
    // Starting an inactive movie is no error: it notes noErr as well.
    Answer(noErr);
}

void StopMovie(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    if (MovieRecord* m = Live(theMovie)) {
        m->playback->Pause();
        Answer(noErr);
    }
}

void GoToBeginningOfMovie(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    if (MovieRecord* m = Live(theMovie))
        Answer(m->playback->Rewind() ? OSErr(noErr) : OSErr(noMovieFound));
}

Boolean IsMovieDone(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    MovieRecord* m = Live(theMovie);
    // An invalid movie counts as done, so a loop waiting for the end does not run forever. For a
    // valid one the last error stays as it was.
    return m ? m->playback->IsDone() : true;
}

void MoviesTask(Movie theMovie, SInt32)
{
    std::lock_guard guard(T().lock);
    auto note = [](MovieRecord* m) { return m->playback->Failed() ? OSErr(cantFindHandler) : OSErr(noErr); };
    if (!theMovie) {
        OSErr err = noErr;
        // One failed movie is enough: the error is the same whichever it was, so the order of the
        // set does not matter.
        for (Movie m : T().movies)
            if (note(m) != noErr)
                err = note(m);
        Answer(err);
        return;
    }
    if (MovieRecord* m = Live(theMovie))
        Answer(note(m));
}

TimeValue GetMovieDuration(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    MovieRecord* m = Live(theMovie);
    // Whole milliseconds, the fraction cut off: 0.5 seconds gives 500.
    return m ? TimeValue(m->playback->Seconds() * 1000) : 0;
}

TimeScale GetMovieTimeScale(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    // Must match the factor of 1000 in GetMovieDuration and GetMovieTime, or callers would work
    // out wrong seconds.
    return Live(theMovie) ? 1000 : 0;
}

TimeValue GetMovieTime(Movie theMovie, void*)
{
    std::lock_guard guard(T().lock);
    MovieRecord* m = Live(theMovie);
    return m ? TimeValue(m->playback->PlayedSeconds() * 1000) : 0;
}

namespace quicktime_test {
bool PlaysThroughDevice(Movie theMovie)
{
    std::lock_guard guard(T().lock);
    MovieRecord* m = Live(theMovie);
    // An invalid movie gives false and also leaves invalidMovie as the last error.
    return m && m->playback->ThroughDevice();
}
int MoviesEntered()
{
    std::lock_guard guard(T().lock);
    return T().entered;
}
}  // namespace quicktime_test
