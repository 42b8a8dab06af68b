// DSM_Entry, exported by libTWAIN.so, for applications and for data sources.
#pragma once

#include "platform/twain/TWAIN.h"

extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG,
                               TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
