// What the operation handlers share: the private capability ids they read and write, the
// answer of an operation made out of state, and the catch around work in the capability store
// or the source controller.
#pragma once

#include "framework/twain/CTwException.h"
#include "framework/twain/TPM.h"

namespace tpmhandlers {

constexpr TW_UINT16 kCapColorMode = 0x8001;
constexpr TW_UINT16 kCapUIOffMode = 0x800A;
constexpr TW_UINT16 kCapFilmMode = 0x841A;
constexpr SInt16 kUserCanceled = -128;

// TWCC_SEQERROR stored, and the failure answer given.
inline TW_UINT16 SequenceError(TW_UINT16 result = TWRC_FAILURE)
{
    tpm::sTwStatus = TWCC_SEQERROR;
    return result;
}

inline TW_UINT16 Fail(TW_UINT16 condition)
{
    tpm::sTwStatus = condition;
    return TWRC_FAILURE;
}

// The TWAIN answer of work that may throw: its own, or the exception's codes with the
// condition stored.
template <class Work> TW_UINT16 Answer(Work work)
{
    try {
        return work();
    } catch (const CTwException& e) {
        tpm::sTwStatus = e.GetCondition();
        return e.GetResult();
    }
}

// The same for work that answers an error number: -1 for an exception, its condition stored.
template <class Work> SInt16 ErrorOf(Work work)
{
    try {
        return work();
    } catch (const CTwException& e) {
        tpm::sTwStatus = e.GetCondition();
        return -1;
    }
}

bool IsState(ETwainState low, ETwainState high);

} // namespace tpmhandlers
