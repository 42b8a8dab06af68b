// A capability answered in an array container: a list of words, replaced whole by a client's
// array. A current request answers the list, a default request the list it was built with.
#pragma once

#include "framework/twain/CCapability.h"
#include "platform/powerplant/LArray.h"

#include <vector>

class CCapArray : public CCapability, public LArray {
public:
    CCapArray(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler,
              const UInt32* items, UInt32 count);

    bool SetItem(TW_CAPABILITY* cap) override { return RunSet(cap); }
    bool GetCurrentItem(TW_CAPABILITY* cap) override;
    bool GetDefaultItem(TW_CAPABILITY* cap) override;
    CapValue GetCurrentValue() override { return 0; }
    void SetCurrentValue(CapValue) override {}
    CapValue GetDefaultValue() override { return 0; }
    void ResetToDefault() override;

protected:
    Handle MakeGetContainer() override;
    bool AcceptsContainer(UInt16 conType) const override { return conType == TWON_ARRAY; }
    void TakeContainer(TW_CAPABILITY* cap) override;

private:
    Handle MakeContainer(const LArray& items, UInt16 itemType);

    std::vector<UInt32> m_tableItems;
};
