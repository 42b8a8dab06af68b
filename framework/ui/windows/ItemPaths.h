// What the preferences window's folder choice and its sound panel share: an item's path shown
// in a static text, cut in the middle to fit, and where their choosers start.
#pragma once

#include "platform/files/MacFiles.h"
#include "platform/powerplant/PPTypes.h"

class LView;

namespace itempaths {

// The item's path (at most 255 characters) in the pane's text traits, cut in the middle to the
// pane's width less the margin, made the pane's text; false (the pane unchanged) when the path
// cannot be made (the item is not there).
bool ShowPath(LView* inView, PaneIDT inPane, const FSSpec& inItem, SInt16 inMargin, ResIDT inTextTraits);

// Where a chooser starts: the current item when it has a name, else the system's sounds
// folder, else the desktop; false when none of them is found.
bool DefaultChooserLocation(const FSSpec& inCurrent, FSSpec& outLocation);

} // namespace itempaths
