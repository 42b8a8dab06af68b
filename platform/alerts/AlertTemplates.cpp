/*
 * Turns the raw bytes of 'ALRT' and 'DITL' resources into AlertTemplate and DialogItem values.
 * Both parsers walk the data with a Reader, whose reads check the bytes left before moving its
 * position. Each builds its result in a local and assigns it to the output only on success, so
 * data that fails to parse leaves the caller's value untouched.
 */
#include "platform/alerts/AlertTemplates.h"

namespace platform::alerts {
namespace {

class Reader {
public:
    Reader(const UInt8* data, size_t size) : m_data(data), m_size(size) {}
    bool U8(UInt8& v)
    {
        // The position never passes the size, so this unsigned subtraction cannot wrap.
        if (m_size - m_at < 1)
            return false;
        v = m_data[m_at++];
        return true;
    }
    bool U16(UInt16& v)
    {
        if (m_size - m_at < 2)
            return false;
        // High byte first: 0x01 0x2C gives 300.
        v = UInt16((m_data[m_at] << 8) | m_data[m_at + 1]);
        m_at += 2;
        return true;
    }
    bool S16(SInt16& v)
    {
        UInt16 u;
        if (!U16(u))
            return false;
        v = SInt16(u);
        return true;
    }
    bool RectField(Rect& r) { return S16(r.top) && S16(r.left) && S16(r.bottom) && S16(r.right); }
    bool Bytes(size_t n, std::string& out)
    {
        if (m_size - m_at < n)
            return false;
        out.assign(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (m_size - m_at < n)
            return false;
        m_at += n;
        return true;
    }
    size_t Left() const { return m_size - m_at; }

private:
    const UInt8* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace

bool IsButtonLike(DialogItemType type)
{
    return type == kButtonDialogItem || type == kCheckBoxDialogItem || type == kRadioButtonDialogItem;
}

bool HasText(DialogItemType type)
{
    return IsButtonLike(type) || type == kStaticTextDialogItem || type == kEditTextDialogItem;
}

bool ParseAlertTemplate(const UInt8* data, size_t size, AlertTemplate& out)
{
    if (!data)
        return false;
    Reader r(data, size);
    AlertTemplate t;
    if (!r.RectField(t.bounds) || !r.S16(t.itemsID) || !r.U16(t.stages))
        return false;
    // The position is an optional tail after the 12 required bytes: 13 bytes still parse without
    // one, 14 supply it.
    if (r.Left() >= 2) {
        t.hasPosition = true;
        r.U16(t.position);
    }
    out = t;
    return true;
}

bool ParseItemList(const UInt8* data, size_t size, std::vector<DialogItem>& out)
{
    if (!data)
        return false;
    Reader r(data, size);
    SInt16 countMinusOne;
    // The stored count is one less than the number of items, so -1 is a valid empty list.
    if (!r.S16(countMinusOne) || countMinusOne < -1)
        return false;
    std::vector<DialogItem> items;
    for (int i = 0; i <= countMinusOne; ++i) {
        DialogItem item;
        UInt8 type, length;
        if (!r.Skip(4) || !r.RectField(item.bounds) || !r.U8(type) || !r.U8(length))
            return false;
        // A type byte of 0x84 gives type 4, a push button, with enabled false.
        item.type = DialogItemType(type & 0x7F);
        item.enabled = (type & kItemDisableBit) == 0;
        std::string bytes;
        if (!r.Bytes(length, bytes))
            return false;
        if (HasText(item.type)) {
            item.text = bytes;
        } else if (item.type == kIconDialogItem || item.type == kPictureDialogItem ||
                   item.type == kResourceControlDialogItem) {
            // Guards the two byte reads below.
            if (length < 2)
                return false;
            item.resourceID = SInt16((UInt8(bytes[0]) << 8) | UInt8(bytes[1]));
        }
        // A missing pad byte after the last item is not an error.
        if ((length & 1) && r.Left() > 0)
            r.Skip(1);  // items start on even offsets
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

}  // namespace platform::alerts
