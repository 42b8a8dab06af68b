// QuickDraw: software drawing into pixel maps (see README.md).
#pragma once

#include "platform/quickdraw/QDColorIcons.h"
#include "platform/quickdraw/QDCursors.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/quickdraw/QDText.h"
#include "platform/quickdraw/QDTypes.h"
