// The framework's exported entry table: the data-source bundle binds the data symbol "sTPM" by
// name and reaches the protocol manager only through it.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/twain/TWAIN.h"

#include <cstddef>
#include <cstdint>

using TPMOpenProc = SInt32 (*)(const TW_IDENTITY& identity);
using TPMCloseProc = SInt32 (*)();
using TPMDispatchProc = TW_UINT16 (*)(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT,
                                      TW_UINT16 MSG, char* data);

// Four words, pointer-sized on this host.
struct STPMInterface {
    TPMOpenProc open;
    TPMCloseProc close;
    TPMDispatchProc dispatch;
    uintptr_t reserved; // 0x0000FFFF, not read by the data source
};
static_assert(sizeof(STPMInterface) == 4 * sizeof(uintptr_t));
static_assert(offsetof(STPMInterface, dispatch) == 2 * sizeof(uintptr_t));
