// The capability table: every capability of the data source with its container, item type,
// starting values, fixed flag and handler, in the order the store holds them.
#pragma once

#include "framework/twain/CCapMgr.h"

extern const SMakeCapParam sCapDesc[];
extern const UInt32 sNumOfCapDesc;
