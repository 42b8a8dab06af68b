/*
 * Offers a client a list of words and remembers the current and the default one as zero-based
 * indexes into the working list. List and indexes are held twice, as built and as last set.
 * TakeContainer either swaps in a whole new enumeration or picks an existing item by value, and
 * ResetToDefault brings the built state back. The indexes are used without a further check when an
 * answer is made, so list and indexes must change together.
 */
#include "framework/twain/CCapEnum.h"

#include "framework/twain/CapWordList.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/StCapContainer.h"

#include <algorithm>
#include <cstring>

CCapEnum::CCapEnum(UInt32 id, UInt16 itemType, UInt8 fixed, CapHandlerProc handler,
                   const UInt32* items, UInt32 count, UInt32 defaultIndex, UInt32 currentIndex)
    : CCapability(id, TWON_ENUMERATION, itemType, fixed, handler), LArray(sizeof(UInt32)),
      m_tableItems(items, items + count), m_tableDefaultIndex(defaultIndex),
      m_defaultIndex(defaultIndex), m_tableCurrentIndex(currentIndex), m_currentIndex(currentIndex)
{
    AppendWordItems(*this, items, count);
}

UInt32 CCapEnum::WordAt(UInt32 index) const
{
    return WordItemAt(*this, index);
}

void CCapEnum::SetCurrentValue(CapValue value)
{
    // A value that is not in the list shows as an index outside it; the throw then leaves the old
    // current item in place.
    const UInt32 index = FindWordItem(*this, UInt32(value));
    ThrowIfTwNot_(index < GetCount(), TWRC_FAILURE, TWCC_BADVALUE);
    m_currentIndex = index;
}

bool CCapEnum::GetCurrentItem(TW_CAPABILITY* cap)
{
    AnswerOneValue(cap, GetItemType(), WordAt(m_currentIndex));
    return false;
}

bool CCapEnum::GetDefaultItem(TW_CAPABILITY* cap)
{
    AnswerOneValue(cap, GetItemType(), WordAt(m_defaultIndex));
    return false;
}

void CCapEnum::ResetToDefault()
{
    // The indexes have to return along with the list: if a client had narrowed six items to two, a
    // built index of 5 would lie past the end of the shorter list.
    ResetWordItems(*this, m_tableItems.data(), UInt32(m_tableItems.size()));
    CCapability::ResetToDefault();
    m_defaultIndex = m_tableDefaultIndex;
    m_currentIndex = m_tableCurrentIndex;
}

Handle CCapEnum::MakeGetContainer()
{
    const UInt16 type = GetItemType();
    const TW_UINT32 count = GetCount();
    const Size size = Size(GetCapSize(type)) * (Size(count) - 1) + Size(sizeof(TW_ENUMERATION));
    Handle container = NewContainer(size);
    std::memcpy(*container, &type, sizeof type);
    std::memcpy(*container + offsetof(TW_ENUMERATION, NumItems), &count, sizeof count);
    std::memcpy(*container + offsetof(TW_ENUMERATION, CurrentIndex), &m_currentIndex, 4);
    std::memcpy(*container + offsetof(TW_ENUMERATION, DefaultIndex), &m_defaultIndex, 4);
    PackWordItems(*this, *container + offsetof(TW_ENUMERATION, ItemList), type);
    return container;
}

// The framework acts on a private capability's values by meaning: a client may choose among
// those it was built with, never bring its own.
void CCapEnum::CheckAllowed(const UInt8* list, UInt32 count, UInt16 type) const
{
    ThrowIfTwNot_(type == GetDefaultItemType(), TWRC_FAILURE, TWCC_BADVALUE);
    const UInt32 size = GetCapSize(type);
    for (UInt32 i = 0; i < count; ++i) {
        const UInt32 word = ReadListItem(list + size_t(i) * size, type);
        // ReadListItem sign-extends, so the table word gets the same treatment before the
        // comparison. A TWTY_UINT16 element 0xFFFF is read as 0xFFFFFFFF and would not equal a
        // table word of 0x0000FFFF.
        const bool allowed =
            std::any_of(m_tableItems.begin(), m_tableItems.end(),
                        [&](UInt32 item) { return NormalizeValue(item, type) == word; });
        ThrowIfTwNot_(allowed, TWRC_FAILURE, TWCC_BADVALUE);
    }
}

void CCapEnum::TakeContainer(TW_CAPABILITY* cap)
{
    const StCapContainer client(cap->hContainer);
    const UInt16 type = client.ItemType();
    const TW_UINT32 size = CheckWordItemType(type);
    if (cap->ConType == TWON_ENUMERATION) {
        const TW_UINT32 count = client.Word(offsetof(TW_ENUMERATION, NumItems));
        const TW_UINT32 current = client.Word(offsetof(TW_ENUMERATION, CurrentIndex));
        const TW_UINT32 defaultIndex = client.Word(offsetof(TW_ENUMERATION, DefaultIndex));
        // Both indexes must name items of the new list, or later gets read past it.
        ThrowIfTwNot_(current < count && defaultIndex < count, TWRC_FAILURE, TWCC_BADVALUE);
        const UInt8* list = client.List(offsetof(TW_ENUMERATION, ItemList), count, size);
        if (GetCapID() >= CAP_CUSTOMBASE)
            CheckAllowed(list, count, type);
        ReplaceWordItems(*this, list, count, type);
        SetCurrentItemType(type);
        m_currentIndex = current;
        m_defaultIndex = defaultIndex;
        return;
    }
    // The other two containers only select: the one value, or the range's current value, must
    // already be in the working list. List, default index and item type stay as they are, so
    // CheckAllowed is not needed on this path.
    const Size slot =
        cap->ConType == TWON_ONEVALUE ? offsetof(TW_ONEVALUE, Item) : offsetof(TW_RANGE, CurrentValue);
    const UInt32 value = ReadSlotItem(client.Bytes(slot, 4), type);
    SetCurrentValue(value);
}
