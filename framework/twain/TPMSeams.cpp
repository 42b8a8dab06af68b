// Operations whose handlers are not part of the framework yet: each answers TWRC_FAILURE with
// TWCC_BUMMER, so a client learns that the operation did not happen. The operation handlers replace
// this file row by row.
#include "framework/twain/TPM.h"

namespace {

TW_UINT16 NotAvailable()
{
    tpm::sTwStatus = TWCC_BUMMER;
    return TWRC_FAILURE;
}

} // namespace

#define KORVEX_UNAVAILABLE_OPERATION(name)                                                        \
    TW_UINT16 tpm::name(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)                    \
    {                                                                                             \
        return NotAvailable();                                                                    \
    }

// Operation handlers and TWAIN states.
KORVEX_UNAVAILABLE_OPERATION(CapabilityGet)
KORVEX_UNAVAILABLE_OPERATION(CapabilityGetCurrent)
KORVEX_UNAVAILABLE_OPERATION(CapabilityGetDefault)
KORVEX_UNAVAILABLE_OPERATION(CapabilityReset)
KORVEX_UNAVAILABLE_OPERATION(CapabilitySet)
KORVEX_UNAVAILABLE_OPERATION(PendingEndXfer)
KORVEX_UNAVAILABLE_OPERATION(PendingGet)
KORVEX_UNAVAILABLE_OPERATION(PendingReset)
KORVEX_UNAVAILABLE_OPERATION(SetupMemGet)
KORVEX_UNAVAILABLE_OPERATION(DisableSource)
KORVEX_UNAVAILABLE_OPERATION(EnableSource)
KORVEX_UNAVAILABLE_OPERATION(EnableUIOnly)
KORVEX_UNAVAILABLE_OPERATION(ImageInfoGet)
KORVEX_UNAVAILABLE_OPERATION(ImageLayoutGet)
KORVEX_UNAVAILABLE_OPERATION(ImageLayoutGetDefault)
KORVEX_UNAVAILABLE_OPERATION(ImageLayoutReset)
KORVEX_UNAVAILABLE_OPERATION(ImageLayoutSet)
KORVEX_UNAVAILABLE_OPERATION(ImageMemXferGet)
KORVEX_UNAVAILABLE_OPERATION(ImageNativeXferGet)
KORVEX_UNAVAILABLE_OPERATION(ImageFileXferGet)
KORVEX_UNAVAILABLE_OPERATION(IdentityCloseDs)
KORVEX_UNAVAILABLE_OPERATION(IdentityOpenDs)

#undef KORVEX_UNAVAILABLE_OPERATION

// The data source answers the identity query itself; this row never does anything.
TW_UINT16 tpm::IdentityGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*)
{
    return TWRC_FAILURE;
}

// No source controller or capability store exists before the open-source operation does.
void tpm::DisposeSourceObjects() {}
