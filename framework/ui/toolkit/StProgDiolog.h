// The percentage dialog of long operations: a ShowDlog whose window may trade one pane for a
// title of its own, and which moves the progress window's bar and percentage text.
#pragma once

#include "framework/ui/toolkit/ShowDlog.h"

class StProgDiolog : public ShowDlog {
public:
    // The progress window is always window 209, whatever window this dialog shows.
    static constexpr SInt16 kProgressWindowID = 209;
    static constexpr PaneIDT kBarPaneID = 'pPrg';
    static constexpr PaneIDT kPercentPaneID = 'pPrc';
    // How long a full bar stays in sight.
    static constexpr UInt32 kFullBarTicks = 30;

    // With both hidePaneID and title, that pane is hidden, the window takes the title and is
    // shown, activated and drawn at once.
    StProgDiolog(SInt16 ppobID, SInt16* outErr, SInt32 hidePaneID, const unsigned char* title, bool show);

    // Lets the source controller handle one pending event, then shows current out of total as a
    // percentage in window 209. A zero total, or no window 209, changes nothing on screen.
    virtual void SetProgress(SInt32 current, UInt32 total);
    // Draws the window at once when there is one.
    virtual void UpdatePort();

    // current × 100 / total, 0 for a negative current; no percentage for a zero total.
    static bool PercentOf(SInt32 current, UInt32 total, UInt32& outPercent);
    // The one progress routine of window 209, for every dialog that shows it: the bar takes
    // barValue; the text shows shown followed by "%", and only when that differs from the text on
    // display is it set and drawn, and then, from 100 on, left in sight for kFullBarTicks. False
    // when no window 209 is open.
    static bool ShowInProgressWindow(UInt32 barValue, UInt32 shown);
};
