// The numbered messages between the tone section, the main window and the tone windows. All go
// through the current message sender with no handler named, so every registered handler sees
// them; each window acts on its own numbers only.
#pragma once

#include <cstdint>

namespace tonemsg {

// Deferred recomputations posted by a window's own edits: one waits at a time.
inline constexpr int32_t kRecalcBriCont = 5050;
inline constexpr int32_t kRecalcGamma = 5051;
inline constexpr int32_t kRecalcHistogram = 5052;

// Resets of all tone settings, sent by the tone section.
inline constexpr int32_t kResetBriCont = 5100;
inline constexpr int32_t kResetGamma = 5101;
inline constexpr int32_t kResetHistogram = 5102;
inline constexpr int32_t kResetToneCurve = 5103;
inline constexpr int32_t kResetThreshold = 5104;

// A tone record applied (p1 the SToneInfo*, p2 non-zero: take its channels too).
inline constexpr int32_t kApplyToneInfo = 5200;
// The main window: the tone mode (p1's low byte 1 for colour), and hiding the windows.
inline constexpr int32_t kChangeToneMode = 5300;
inline constexpr int32_t kHideToneWindows = 5302;
inline constexpr int32_t kHideThresholdWindow = 5304;

}  // namespace tonemsg

// Posts the message for the idle-time dispatch unless one with its number is queued already.
void PostToneMessageOnce(int32_t message);
