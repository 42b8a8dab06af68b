// QuickTime's movie toolbox, as far as the driver plays sounds with it: a sound file opened as a
// movie, started, given time while it plays, asked whether it is done, and disposed of. The
// sound plays on a thread of its own, so the caller's thread is never held; MoviesTask only
// notes how the playing goes.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

struct MovieRecord;
using Movie = MovieRecord*;
using TimeValue = SInt32;
using TimeScale = SInt32;

enum : OSErr {
    cantFindHandler = -2003,
    invalidMovie = -2010,
    movieToolboxUninitialized = -2020,
    noMovieFound = -2048,
};

// newMovieFlags of NewMovieFromFile.
enum : SInt16 { newMovieActive = 1 << 0, newMovieDontResolveDataRefs = 1 << 1, newMovieDontAskUnresolvedDataRefs = 1 << 2 };
// The resource id for a movie whose data is the file itself.
enum : SInt16 { movieInDataForkResID = -1 };

// Entering and leaving the toolbox nest: every EnterMovies needs its ExitMovies. Movies and
// movie files need the toolbox entered.
OSErr EnterMovies();
void ExitMovies();
// The result of the last toolbox call.
OSErr GetMoviesError();

// A sound file as a movie file: a reference number until CloseMovieFile.
OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission);
OSErr CloseMovieFile(SInt16 resRefNum);
// The movie of an open movie file (a sound file holds one, its first). noMovieFound when the
// file is no sound that can be played (checked by its contents).
OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName, SInt16 newMovieFlags,
                       Boolean* dataRefWasChanged);
// Stops the sound and frees the movie.
void DisposeMovie(Movie theMovie);

// Playing from the movie's current time (the start, at first); StopMovie pauses.
void StartMovie(Movie theMovie);
void StopMovie(Movie theMovie);
void GoToBeginningOfMovie(Movie theMovie);
// True once the whole sound has played (or its output failed).
Boolean IsMovieDone(Movie theMovie);
// Time for the movie (nil: every movie); it notes an output failure as GetMoviesError.
void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse);
// Length and position in units of the time scale (1000 a second).
TimeValue GetMovieDuration(Movie theMovie);
TimeScale GetMovieTimeScale(Movie theMovie);
TimeValue GetMovieTime(Movie theMovie, void* currentTime);
