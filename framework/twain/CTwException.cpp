/*
 * Raises TWAIN failures as CTwException: both checks hand a failed condition to Throw, which does
 * not return to them.
 */
#include "framework/twain/CTwException.h"

void CTwException::Throw(TW_UINT16 result, TW_UINT16 condition)
{
    throw CTwException(result, condition);
}

void ThrowIfTwNil_(const void* p)
{
    if (!p)
        CTwException::Throw(TWRC_FAILURE, TWCC_LOWMEMORY);
}

void ThrowIfTwNot_(bool ok, TW_UINT16 result, TW_UINT16 condition)
{
    if (!ok)
        CTwException::Throw(result, condition);
}
