#pragma once
// The library's constants, process-wide; LoadParam sets them at every call.

#include <cstdint>

extern uint32_t gdwFullLevel;      // output level of full white
extern uint32_t gdwKneeLevel;      // negative film: output of the low level
extern double gdDensity[3];        // negative film: density constants R, G, B
extern double gdGainStep;          // digital gains are multiples of it
extern double gdCommonCapPos;      // common digital gain cap, positive film
extern double gdCommonCapNeg;      // common digital gain cap, negative film
extern double gdSeparateCapPos;    // separate digital gain cap, positive film
extern double gdSeparateCapNeg;    // separate digital gain cap, negative film
extern double gdTargetLevel;       // level the scan's maximum should reach
extern uint32_t gdwMinimumMaximum; // positive film: the common maximum is at least this
