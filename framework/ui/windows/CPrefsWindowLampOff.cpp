// The lamp-off time of the preferences window: whole minutes from 4 to 56 in steps of 4, typed
// into 'OfEd' or stepped by the arrows 'OfSp'.
#include "framework/engine/ShowMessage.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CPrefsWindow.h"
#include "platform/core/MacTime.h"
#include "platform/core/TextUtils.h"

#include <cstdlib>

namespace {

// The field's text as a decimal number: an optional sign and digits; anything else reads 0.
SInt32 ParseMinutes(const unsigned char* inText)
{
    const int length = inText[0];
    int i = 1;
    bool negative = false;
    if (i <= length && (inText[i] == '-' || inText[i] == '+'))
        negative = inText[i++] == '-';
    if (i > length)
        return 0;
    long long value = 0;
    for (; i <= length; ++i) {
        if (inText[i] < '0' || inText[i] > '9')
            return 0;
        // The cap applied after each digit keeps this product below about ten million, so a field
        // full of digits can't overflow before the range check rejects it.
        value = value * 10 + (inText[i] - '0');
        if (value > 1000000)
            value = 1000000; // any such time is far out of range
    }
    return SInt32(negative ? -value : value);
}

// Drops the remainder toward zero: with a step of 4, 15 gives 12 and 3 gives 0, which callers then
// find below the minimum.
SInt32 RoundedDown(SInt32 inMinutes) { return inMinutes - inMinutes % CPrefsWindow::kLampOffStep; }

} // namespace

SInt32 CPrefsWindow::LampOffFieldValue()
{
    Str255 text{};
    UUI::GetDescriptor(this, kLampOffField, text);
    return ParseMinutes(text);
}

void CPrefsWindow::SetLampOffField(SInt32 inMinutes)
{
    Str255 text{};
    NumToString(inMinutes, text);
    UUI::SetDescriptor(this, kLampOffField, text, false);
}

void CPrefsWindow::RefuseLampOff(SInt32 inCorrected)
{
    ShowMessage(kLampOffAlert);
    UUI::SwitchTarget(this, kLampOffField);
    SetLampOffField(inCorrected);
}

// Returns true when the field was changed: 16 stays and gives false, 15 becomes 12 and gives true.
// 3 rounds to 0 and is refused with 4. The upper limit is tested on the unrounded value, so 57 is
// refused with 56 instead of quietly becoming 56.
bool CPrefsWindow::OnLampOffEdit()
{
    const SInt32 value = LampOffFieldValue();
    const SInt32 rounded = RoundedDown(value);
    if (rounded >= kLampOffMinimum && value <= kLampOffMaximum) {
        SetLampOffField(rounded);
        return rounded != value;
    }
    RefuseLampOff(value > kLampOffMaximum ? kLampOffMaximum : kLampOffMinimum);
    return true;
}

void CPrefsWindow::OnLampOffSpin(SInt32 inDirection)
{
    const SInt32 value = LampOffFieldValue();
    // Delay counts in sixtieths of a second, so each step waits about a third of a second.
    Delay(20, nullptr);
    const SInt32 candidate = inDirection < 1 ? value - kLampOffStep : value + kLampOffStep;
    {
        // Every click then arrives as 1 or -1.
        StStopListener quiet(this);
        UUI::SetValue(this, kLampOffArrows, 0);
    }
    // An on-step value moves a whole step, 8 up to 12. An off-step one within range goes to the
    // neighbouring step: 15 goes up to 16 or down to 12. At 56 an up click matches no branch and
    // the field stays.
    const bool onStep = value % kLampOffStep == 0;
    if (onStep && candidate >= kLampOffMinimum && candidate <= kLampOffMaximum) {
        SetLampOffField(candidate);
    } else if (value > kLampOffMaximum) {
        if (inDirection < 1)
            SetLampOffField(kLampOffMaximum);
        else
            RefuseLampOff(kLampOffMaximum);
    } else if (value < kLampOffMinimum) {
        if (inDirection < 0)
            RefuseLampOff(kLampOffMinimum);
        else
            SetLampOffField(kLampOffMinimum);
    } else if (!onStep) {
        SetLampOffField(RoundedDown(value) + (inDirection > 0 ? kLampOffStep : 0));
    }
    UUI::UpdatePort(this);
}
