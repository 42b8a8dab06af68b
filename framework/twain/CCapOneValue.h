// A capability answered in a one-value container: one item of at most 4 bytes, its default and
// current value. Current and default requests answer exactly as a get.
#pragma once

#include "framework/twain/CCapability.h"

class CCapOneValue : public CCapability {
public:
    CCapOneValue(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler, UInt32 value);

    bool SetItem(TW_CAPABILITY* cap) override { return RunSet(cap); }
    bool GetCurrentItem(TW_CAPABILITY* cap) override { return GetItem(cap); }
    bool GetDefaultItem(TW_CAPABILITY* cap) override { return GetItem(cap); }
    CapValue GetCurrentValue() override { return m_current; }
    void SetCurrentValue(CapValue value) override { m_current = UInt32(value); }
    CapValue GetDefaultValue() override { return m_default; }
    void ResetToDefault() override
    {
        CCapability::ResetToDefault();
        m_current = m_default;
    }

protected:
    Handle MakeGetContainer() override;
    bool AcceptsContainer(UInt16 conType) const override
    {
        return conType == TWON_ONEVALUE || conType == TWON_ENUMERATION;
    }
    void TakeContainer(TW_CAPABILITY* cap) override;

private:
    UInt32 m_default;
    UInt32 m_current;
};
