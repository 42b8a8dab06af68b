// The window family's display hears of every port flush through one hook (null removes it).
#pragma once

#include "platform/quickdraw/QDTypes.h"

using QDPortFlushHook = void (*)(CGrafPtr port);
void QDSetPortFlushHook(QDPortFlushHook hook);
