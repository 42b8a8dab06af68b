// A capability answered in a range container: minimum, maximum, step, default and current.
// Current and default requests answer one value in a one-value container; nothing checks a
// value against the bounds.
#pragma once

#include "framework/twain/CCapability.h"

class CCapRange : public CCapability {
public:
    CCapRange(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler, UInt32 maxValue,
              UInt32 minValue, UInt32 step, UInt32 defaultValue, UInt32 currentValue);

    bool SetItem(TW_CAPABILITY* cap) override { return RunSet(cap); }
    bool GetCurrentItem(TW_CAPABILITY* cap) override;
    bool GetDefaultItem(TW_CAPABILITY* cap) override;
    CapValue GetCurrentValue() override { return m_current.value; }
    void SetCurrentValue(CapValue value) override { m_current.value = UInt32(value); }
    CapValue GetDefaultValue() override { return m_default.value; }
    void ResetToDefault() override;

    UInt32 GetMaxValue() const { return m_max.value; }
    void SetMaxValue(UInt32 value) { m_max.value = value; }
    UInt32 GetMinValue() const { return m_min.value; }
    UInt32 GetStepValue() const { return m_step.value; }

protected:
    Handle MakeGetContainer() override;
    bool AcceptsContainer(UInt16 conType) const override
    {
        return conType == TWON_RANGE || conType == TWON_ONEVALUE;
    }
    void TakeContainer(TW_CAPABILITY* cap) override;

private:
    // The value from the table and the working value; only the working one is read.
    struct Pair {
        UInt32 table;
        UInt32 value;
    };
    Pair m_current;
    Pair m_default;
    Pair m_max;
    Pair m_min;
    Pair m_step;
};
