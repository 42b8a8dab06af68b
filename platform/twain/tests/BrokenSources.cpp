// Executables of the broken test sources. Built once per kind with one of the macros set:
// NO_ENTRY exports no DS_Entry at all; GARBAGE answers nonsense to everything; GARBAGE_AFTER_OPEN
// answers a sound identity and nonsense to everything else; GARBAGE_WHEN_OPEN opens and closes
// soundly and answers nonsense to everything in between.
#include "platform/twain/TWAIN.h"
#include "platform/twain/TwainStrings.h"

#include <cstring>

#if defined(NO_ENTRY)
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 42; }
#elif defined(GARBAGE)
extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    // An identity whose strings claim more than their fields hold, and an unknown return code.
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && data)
        std::memset(static_cast<char*>(data) + 4, 0xFF, sizeof(TW_IDENTITY) - 4);
    return 0x5A5A;
}
#elif defined(GARBAGE_AFTER_OPEN) || defined(GARBAGE_WHEN_OPEN)
#if defined(GARBAGE_AFTER_OPEN)
constexpr const char* kName = "Garbage After Open";
#else
constexpr const char* kName = "Garbage When Open";
#endif
extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
#if defined(GARBAGE_WHEN_OPEN)
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && (MSG == MSG_OPENDS || MSG == MSG_CLOSEDS))
        return TWRC_SUCCESS;
#endif
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET && data) {
        auto* identity = static_cast<TW_IDENTITY*>(data);
        identity->ProtocolMajor = TWON_PROTOCOLMAJOR;
        identity->ProtocolMinor = TWON_PROTOCOLMINOR;
        identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
        SetTwString(identity->Manufacturer, "Broken Sources");
        SetTwString(identity->ProductFamily, "Test");
        SetTwString(identity->ProductName, kName);
        return TWRC_SUCCESS;
    }
    return 0x5A5A;
}
#endif
