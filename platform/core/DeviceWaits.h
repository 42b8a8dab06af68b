// The waits a driver makes on its device (a lamp warming up, a carriage settling), each traced
// with its place: what the fixed cost of a scan is made of. A test of a whole process, whose
// virtual scanner runs far ahead of the wall clock, makes them all shorter by one factor: every
// wait still comes, in its place and its order, only faster, and the time the shortening saved
// is kept, so that the test can time a run as it would take with the waits at full length.
// Programs leave the factor at 1.
#pragma once

#include <source_location>

// Traces a wait of `ms` milliseconds and answers the factor it is to be shortened by (1 unless
// a test set another): the caller waits ms / factor.
double StartDeviceWait(unsigned ms, const std::source_location& where = std::source_location::current());

// From 1 up; below 1 counts as 1.
void SetDeviceWaitSpeedUpForTests(double factor);

// The milliseconds the shortening has taken off the waits since the process began.
double DeviceWaitMsSaved();
