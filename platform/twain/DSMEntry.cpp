// The manager's one exported function, with the standard TWAIN signature.
#include "platform/twain/DataSourceManager.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16
DSM_Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
          TW_MEMREF data)
{
    return DataSourceManager::Shared().Entry(origin, dest, DG, DAT, MSG, data);
}
