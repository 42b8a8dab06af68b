// What tests see of the movie toolbox beyond the Mac calls: the frames the timed output took,
// and whether a movie plays through a device.
#pragma once

#include "platform/quicktime/Movies.h"

#include <cstdint>

namespace quicktime_test {
uint64_t TimedFramesPlayed();
void ResetTimedFrames();
// True when the movie's sound goes to the system's output rather than the timed one.
bool PlaysThroughDevice(Movie theMovie);
// How deep the toolbox is entered.
int MoviesEntered();
}  // namespace quicktime_test
