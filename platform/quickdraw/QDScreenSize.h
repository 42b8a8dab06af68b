// The main screen's size: kScreenWidth x kScreenHeight unless a source (the display, when
// there is one) answers another. The source is asked once, when the screen is first needed,
// so it is set before any drawing (a display registers it when its library loads).
#pragma once

#include "platform/quickdraw/QDTypes.h"

using QDScreenSizeSource = bool (*)(SInt16* width, SInt16* height);
void QDSetScreenSizeSource(QDScreenSizeSource source);
