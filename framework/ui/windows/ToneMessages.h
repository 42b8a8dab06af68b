// The numbered messages between the tone section, the main window and the tone windows. All go
// through the current message sender with no handler named, so every registered handler sees
// them; each window acts on its own numbers only.
#pragma once

#include <cstdint>

namespace tonemsg {

// The histogram window's histogram of the crop, posted when it shows and on the tone section's
// histogram update.
inline constexpr int32_t kCalcHistogram = 1101;

// Deferred recomputations posted by a window's own edits: one waits at a time.
inline constexpr int32_t kRecalcBriCont = 5050;
inline constexpr int32_t kRecalcGamma = 5051;
inline constexpr int32_t kRecalcHistogram = 5052;
// The histogram window's rebuild of every channel after a grey-point pick.
inline constexpr int32_t kRecomputeHistogram = 5054;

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
// The main window: a thumbnail tool was chosen, so the eyedroppers are put away.
inline constexpr int32_t kLeavePointTool = 5305;

// The tone section's histogram updates (p1 the target CImage*, p2 non-zero: show them empty),
// and the windows' own recomputations of their histograms that follow.
inline constexpr int32_t kUpdateHistogram = 5903;
inline constexpr int32_t kUpdateAfterHistogram = 5904;
inline constexpr int32_t kCalcAfterHistogram = 5905;
// The tone section's new tone parameters (p1 the SToneParam*, p2 its progress record).
inline constexpr int32_t kToneParamChanged = 5906;
inline constexpr int32_t kUpdateThresholdHistogram = 5907;
inline constexpr int32_t kCalcThresholdHistogram = 5908;
// The threshold window's deferred edit: the threshold applied to the preview.
inline constexpr int32_t kApplyThreshold = 5909;

// The delay, in ticks, of a window's first histogram after it shows.
inline constexpr uint32_t kHistogramDelayTicks = 6;

}  // namespace tonemsg

// Posts the message for the idle-time dispatch, after the delay in ticks, unless one with its
// number is queued already.
void PostToneMessageOnce(int32_t message, uint32_t delayTicks = 0);
// Every queued message of the number taken away, and the number posted anew with no delay.
void RepostToneMessage(int32_t message);
