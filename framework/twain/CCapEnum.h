// A capability answered in an enumeration container: a list of words with a current and a
// default index. Current and default requests answer one item in a one-value container. A set
// of a private capability's list may only narrow the list it was built with.
#pragma once

#include "framework/twain/CCapability.h"
#include "platform/powerplant/LArray.h"

#include <vector>

class CCapEnum : public CCapability, public LArray {
public:
    CCapEnum(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler, const UInt32* items,
             UInt32 count, UInt32 defaultIndex, UInt32 currentIndex);

    bool SetItem(TW_CAPABILITY* cap) override { return RunSet(cap); }
    bool GetCurrentItem(TW_CAPABILITY* cap) override;
    bool GetDefaultItem(TW_CAPABILITY* cap) override;
    CapValue GetCurrentValue() override { return WordAt(m_currentIndex); }
    // The first item equal to value becomes current (TWRC_FAILURE / TWCC_BADVALUE if none is).
    void SetCurrentValue(CapValue value) override;
    CapValue GetDefaultValue() override { return WordAt(m_tableCurrentIndex); }
    void ResetToDefault() override;
    // The item at the reported default index.
    UInt32 GetDefaultItem() const { return WordAt(m_defaultIndex); }

    UInt32 GetCurrentIndex() const { return m_currentIndex; }
    UInt32 GetDefaultIndex() const { return m_defaultIndex; }

protected:
    Handle MakeGetContainer() override;
    bool AcceptsContainer(UInt16 conType) const override
    {
        return conType == TWON_ENUMERATION || conType == TWON_ONEVALUE || conType == TWON_RANGE;
    }
    void TakeContainer(TW_CAPABILITY* cap) override;

private:
    UInt32 WordAt(UInt32 index) const;
    // Every element of a client's list must be one of the table's items (TWRC_FAILURE /
    // TWCC_BADVALUE otherwise).
    void CheckAllowed(const UInt8* list, UInt32 count, UInt16 type) const;

    std::vector<UInt32> m_tableItems;
    UInt32 m_tableDefaultIndex;
    UInt32 m_defaultIndex;
    UInt32 m_tableCurrentIndex;
    UInt32 m_currentIndex;
};
