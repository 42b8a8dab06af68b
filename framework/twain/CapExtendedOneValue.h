// A one-value capability whose item is longer than 4 bytes (frames, strings, the framework's
// own records): one buffer of the item's size is both the default and the current value, and
// the values exchanged with the framework are pointers to bytes.
#pragma once

#include "framework/twain/CCapOneValue.h"

class CapExtendedOneValue : public CCapOneValue {
public:
    // Copies the item's size in bytes from data (zeros when data is null).
    CapExtendedOneValue(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler,
                        const void* data, UInt32 size);
    ~CapExtendedOneValue() override;

    CapValue GetCurrentValue() override { return reinterpret_cast<CapValue>(m_buffer); }
    // Copies the buffer's size in bytes from the pointer value.
    void SetCurrentValue(CapValue value) override;
    CapValue GetDefaultValue() override { return reinterpret_cast<CapValue>(m_buffer); }
    // The buffer is the only copy of the value: a reset keeps it.
    void ResetToDefault() override { CCapability::ResetToDefault(); }

    UInt32 GetBufferSize() const { return m_size; }

protected:
    Handle MakeGetContainer() override;
    void TakeContainer(TW_CAPABILITY* cap) override;

private:
    UInt8* m_buffer;
    UInt32 m_size;
};
