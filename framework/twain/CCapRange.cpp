/*
 * Holds five words, each paired with the value it was built with, and answers them together as a
 * range or singly as one value. Gets and sets touch the working halves, while ResetToDefault
 * copies the built halves over them. A client may set the whole range or just the current value.
 */
#include "framework/twain/CCapRange.h"

#include "framework/twain/StCapContainer.h"

#include <cstring>
#include <initializer_list>

CCapRange::CCapRange(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler,
                     UInt32 maxValue, UInt32 minValue, UInt32 step, UInt32 defaultValue,
                     UInt32 currentValue)
    : CCapability(id, TWON_RANGE, itemType, fixed, handler), m_current{currentValue, currentValue},
      m_default{defaultValue, defaultValue}, m_max{maxValue, maxValue}, m_min{minValue, minValue},
      m_step{step, step}
{
}

void CCapRange::ResetToDefault()
{
    CCapability::ResetToDefault();
    for (Pair* pair : {&m_current, &m_default, &m_max, &m_min, &m_step})
        pair->value = pair->table;
}

// Answers directly instead of through GetItem, so the handler is not called for a current or
// default request.
bool CCapRange::GetCurrentItem(TW_CAPABILITY* cap)
{
    AnswerOneValue(cap, GetItemType(), m_current.value);
    return false;
}

bool CCapRange::GetDefaultItem(TW_CAPABILITY* cap)
{
    AnswerOneValue(cap, GetItemType(), m_default.value);
    return false;
}

Handle CCapRange::MakeGetContainer()
{
    Handle container = NewContainer(sizeof(TW_RANGE));
    const UInt16 type = GetItemType();
    char* at = *container;
    std::memcpy(at, &type, sizeof type);
    PutSlotItem(at + offsetof(TW_RANGE, MinValue), m_min.value, type);
    PutSlotItem(at + offsetof(TW_RANGE, MaxValue), m_max.value, type);
    PutSlotItem(at + offsetof(TW_RANGE, StepSize), m_step.value, type);
    PutSlotItem(at + offsetof(TW_RANGE, DefaultValue), m_default.value, type);
    PutSlotItem(at + offsetof(TW_RANGE, CurrentValue), m_current.value, type);
    return container;
}

void CCapRange::TakeContainer(TW_CAPABILITY* cap)
{
    const StCapContainer client(cap->hContainer);
    const UInt16 type = client.ItemType();
    CheckWordItemType(type);
    // Each field is a 4-byte slot whatever the item type, so a short item is first collected from
    // the slot and then brought to its sign-extended word.
    auto read = [&](Size offset) { return NormalizeValue(ReadSlotItem(client.Bytes(offset, 4), type), type); };
    if (cap->ConType == TWON_RANGE) {
        // All five fields are read before the first is stored. If a read throws, the range keeps
        // its old values instead of a mixture of old and new.
        const UInt32 minValue = read(offsetof(TW_RANGE, MinValue));
        const UInt32 maxValue = read(offsetof(TW_RANGE, MaxValue));
        const UInt32 step = read(offsetof(TW_RANGE, StepSize));
        const UInt32 defaultValue = read(offsetof(TW_RANGE, DefaultValue));
        const UInt32 current = read(offsetof(TW_RANGE, CurrentValue));
        m_min.value = minValue;
        m_max.value = maxValue;
        m_step.value = step;
        m_default.value = defaultValue;
        m_current.value = current;
    } else {
        // A one-value container moves only the current value; bounds, step and default stay.
        m_current.value = read(offsetof(TW_ONEVALUE, Item));
    }
    // The type covers all five words, even after a set of the current value alone: the next
    // MakeGetContainer writes each of them in this type.
    SetCurrentItemType(type);
}
