/*
 * Converts the 32 stored bytes of Finder information to and from the Mac records, field by field,
 * so neither host byte order nor struct padding affects the stored form. A Reader or Writer moves
 * a cursor over the block, and each decode or encode function names the fields in stored order.
 * That order is the format itself: a decoder and its encoder must change together, and their field
 * sizes must add up to 32 bytes.
 */
#include "platform/files/FinderInfo.h"

namespace platform::files {

namespace {

class Reader {
public:
    explicit Reader(const FinderInfoBytes& bytes) : m_bytes(bytes) {}
    UInt32 U32()
    {
        // Each byte is widened before shifting, so a top byte of 0x80 or more does not land in the
        // sign bit of an int. Bytes 54 45 58 54 give 0x54455854, which is 'TEXT'.
        const UInt32 v = UInt32(m_bytes[m_at]) << 24 | UInt32(m_bytes[m_at + 1]) << 16 |
                         UInt32(m_bytes[m_at + 2]) << 8 | m_bytes[m_at + 3];
        m_at += 4;
        return v;
    }
    UInt16 U16()
    {
        const UInt16 v = UInt16(m_bytes[m_at] << 8 | m_bytes[m_at + 1]);
        m_at += 2;
        return v;
    }
    // Reinterprets the same 16 bits as signed: FF FE reads as 0xFFFE and becomes -2.
    SInt16 S16() { return SInt16(U16()); }
    SInt8 S8() { return SInt8(m_bytes[m_at++]); }
    Point P()
    {
        // Vertical comes first in the stored form. Separate statements fix the order of the two
        // reads, since each one moves the cursor.
        Point p;
        p.v = S16();
        p.h = S16();
        return p;
    }

private:
    const FinderInfoBytes& m_bytes;
    size_t m_at = 0;
};

class Writer {
public:
    explicit Writer(FinderInfoBytes& bytes) : m_bytes(bytes) {}
    void U32(UInt32 v)
    {
        // shift must be signed: it takes 24, 16, 8 and 0, then ends the loop at -8. An unsigned
        // counter would wrap and never end it.
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes[m_at++] = UInt8(v >> shift);
    }
    void U16(UInt16 v)
    {
        m_bytes[m_at++] = UInt8(v >> 8);
        m_bytes[m_at++] = UInt8(v);
    }
    void S16(SInt16 v) { U16(UInt16(v)); }
    void S8(SInt8 v) { m_bytes[m_at++] = UInt8(v); }
    void P(Point p)
    {
        S16(p.v);
        S16(p.h);
    }

private:
    FinderInfoBytes& m_bytes;
    size_t m_at = 0;
};

} // namespace

void DecodeFileInfo(const FinderInfoBytes& bytes, FInfo& info, FXInfo& extended)
{
    Reader r(bytes);
    // The first five fields fill bytes 0 to 15: 4 + 4 + 2 + 4 + 2. The extended record starts at
    // byte 16.
    info.fdType = r.U32();
    info.fdCreator = r.U32();
    info.fdFlags = r.U16();
    info.fdLocation = r.P();
    info.fdFldr = r.S16();
    extended.fdIconID = r.S16();
    for (auto& reserved : extended.fdReserved)
        reserved = r.S16();
    extended.fdScript = r.S8();
    extended.fdXFlags = r.S8();
    extended.fdComment = r.S16();
    extended.fdPutAway = SInt32(r.U32());
}

void EncodeFileInfo(const FInfo& info, const FXInfo& extended, FinderInfoBytes& bytes)
{
    Writer w(bytes);
    w.U32(info.fdType);
    w.U32(info.fdCreator);
    w.U16(info.fdFlags);
    w.P(info.fdLocation);
    w.S16(info.fdFldr);
    w.S16(extended.fdIconID);
    for (auto reserved : extended.fdReserved)
        w.S16(reserved);
    w.S8(extended.fdScript);
    w.S8(extended.fdXFlags);
    w.S16(extended.fdComment);
    w.U32(UInt32(extended.fdPutAway));
}

void DecodeFolderInfo(const FinderInfoBytes& bytes, DInfo& info, DXInfo& extended)
{
    Reader r(bytes);
    // The rectangle is stored as top, left, bottom, right. With flags, location and view it takes
    // 8 + 2 + 4 + 2 = 16 bytes, so the scroll position starts the second half.
    info.frRect.top = r.S16();
    info.frRect.left = r.S16();
    info.frRect.bottom = r.S16();
    info.frRect.right = r.S16();
    info.frFlags = r.U16();
    info.frLocation = r.P();
    info.frView = r.S16();
    extended.frScroll = r.P();
    extended.frOpenChain = SInt32(r.U32());
    extended.frScript = r.S8();
    extended.frXFlags = r.S8();
    extended.frComment = r.S16();
    extended.frPutAway = SInt32(r.U32());
}

void EncodeFolderInfo(const DInfo& info, const DXInfo& extended, FinderInfoBytes& bytes)
{
    Writer w(bytes);
    w.S16(info.frRect.top);
    w.S16(info.frRect.left);
    w.S16(info.frRect.bottom);
    w.S16(info.frRect.right);
    w.U16(info.frFlags);
    w.P(info.frLocation);
    w.S16(info.frView);
    w.P(extended.frScroll);
    w.U32(UInt32(extended.frOpenChain));
    w.S8(extended.frScript);
    w.S8(extended.frXFlags);
    w.S16(extended.frComment);
    w.U32(UInt32(extended.frPutAway));
}

} // namespace platform::files
