// The image sources, purposes and output sizes the driver offers before the user adds a size
// of their own. Names come from STR# 17080, 17081 and 17082 at the name index. The paper
// sizes take their width and height from the paper-size lists, by their size codes, when
// this header is compiled.
#pragma once

#include "framework/ui/pages/SimItemDesc.h"
#include "framework/ui/pages/ValueLists.h"

#include <iterator>

namespace builtinitems {

// The row of the paper-size table whose position is the code's in the code table.
template <size_t N>
constexpr SDim32 PaperRow(const UInt16 (&inCodes)[N], const SDim32 (&inSizes)[N], UInt16 inCode)
{
    for (size_t i = 0; i < N; ++i)
        if (inCodes[i] == inCode)
            return inSizes[i];
    throw "a built-in paper size names a code its list lacks";
}
constexpr SDim32 Paper(UInt16 inCode) { return PaperRow(sSupportedSizeTable, sPaperSizeTable, inCode); }
constexpr SDim32 JapanesePaper(UInt16 inCode) { return PaperRow(sSupportedSizeTableJap, sPaperSizeJapTable, inCode); }

constexpr SSimItemDesc Source(UInt32 inID, SInt32 inNameIndex, UInt32 inFlags, UInt32 inPurposes)
{
    return SSimItemDesc(inID, inNameIndex, nullptr, UDataType(inFlags), UDataType(UInt32(0)), UDataType(UInt32(0)),
                        inPurposes);
}
constexpr SSimItemDesc Purpose(UInt32 inID, SInt32 inNameIndex, UInt32 inResolution, UInt32 inSizes)
{
    return SSimItemDesc(inID, inNameIndex, nullptr, UDataType(inResolution), UDataType(UInt32(0)),
                        UDataType(UInt32(0)), inSizes);
}
constexpr SSimItemDesc Size(UInt32 inID, SInt32 inNameIndex, double inWidth, double inHeight)
{
    return SSimItemDesc(inID, inNameIndex, nullptr, UDataType(inWidth), UDataType(inHeight), UDataType(UInt32(0)), 0);
}
constexpr SSimItemDesc Size(UInt32 inID, SInt32 inNameIndex, SDim32 inPaper)
{
    return Size(inID, inNameIndex, double(inPaper.width), double(inPaper.height));
}

}  // namespace builtinitems

// Flag words: colour 0x1, grey 0x2, black and white 0x4, unsharp mask 0x100, descreening
// 0x200, and 0x400 kept with them. Purposes by their own bits: print 1, screen 2, the third 4.
inline constexpr SSimItemDesc sImageSourceItemDesc[] = {
    builtinitems::Source(0x11000001, 1, 0x501, 0xA3000003),  // a colour photo on the glass
    builtinitems::Source(0x11000002, 2, 0x701, 0xA3000003),  // printed matter, descreened
    builtinitems::Source(0x11000004, 3, 0x004, 0xA3000007),  // black and white
    builtinitems::Source(0x11000008, 4, 0x502, 0xA3000007),  // grey
    builtinitems::Source(0x16000010, 5, 0x501, 0xA3000003),  // negative film (film type 0)
    builtinitems::Source(0x1A000020, 6, 0x501, 0xA3000003),  // positive film (film type 1)
};

// The print entry without region bits gives its id to the variant of the interface's
// language; the output sizes by their own bits, with the output-size category bits.
inline constexpr SSimItemDesc sPurposeItemDesc[] = {
    builtinitems::Purpose(0xA0000001, 0, 0, 0),
    builtinitems::Purpose(0xA1000001, 4, 300, 0x4B00012D),  // Japanese: free, L, 2L, postcard, A4
    builtinitems::Purpose(0xA2000001, 4, 300, 0x4B000311),  // others: free, 4 x 6 in, A4, Letter
    builtinitems::Purpose(0xA3000002, 2, 150, 0x4B0DC001),  // screen
    builtinitems::Purpose(0x23000004, 5, 300, 0x4B000001),  // the third purpose, free size only
};

// Paper sizes in dots at 1600 dpi, pixel sizes in pixels.
inline constexpr SSimItemDesc sOutputSizeItemDesc[] = {
    builtinitems::Size(0x4B000001, 1, 0, 0),                                   // the free size
    builtinitems::Size(0x41000002, 18, builtinitems::Paper(53)),               // business card
    builtinitems::Size(0x41000004, 2, builtinitems::JapanesePaper(5)),         // L landscape
    builtinitems::Size(0x41000008, 3, builtinitems::JapanesePaper(22)),        // 2L landscape
    builtinitems::Size(0x42000010, 4, builtinitems::Paper(16)),                // 4 x 6 in
    builtinitems::Size(0x41000020, 5, builtinitems::JapanesePaper(16)),        // postcard
    builtinitems::Size(0x43000040, 19, builtinitems::Paper(24)),               // A5
    builtinitems::Size(0x43000080, 20, builtinitems::Paper(2)),                // B5
    builtinitems::Size(0x43000100, 6, builtinitems::Paper(1)),                 // A4
    builtinitems::Size(0x43000200, 7, builtinitems::Paper(3)),                 // US Letter
    builtinitems::Size(0x42000400, 21, builtinitems::Paper(4)),                // US Legal
    builtinitems::Size(0x43000800, 22, builtinitems::Paper(6)),                // B4
    builtinitems::Size(0x43001000, 23, builtinitems::Paper(11)),               // A3
    builtinitems::Size(0x43002000, 14, 128, 128),
    builtinitems::Size(0x43004000, 9, 640, 480),
    builtinitems::Size(0x43008000, 10, 800, 600),
    builtinitems::Size(0x43010000, 11, 1024, 768),
    builtinitems::Size(0x43020000, 15, 1280, 1024),
    builtinitems::Size(0x43040000, 12, 1600, 1200),
    builtinitems::Size(0x43080000, 13, 2048, 1536),
    builtinitems::Size(0x43100000, 16, 2272, 1704),
    builtinitems::Size(0x43200000, 17, 2592, 1944),
};

inline constexpr SInt32 sImageSourceItemCount = SInt32(std::size(sImageSourceItemDesc));
inline constexpr SInt32 sPurposeItemCount = SInt32(std::size(sPurposeItemDesc));
inline constexpr SInt32 sOutputSizeItemCount = SInt32(std::size(sOutputSizeItemDesc));
static_assert(sImageSourceItemCount == 6 && sPurposeItemCount == 5 && sOutputSizeItemCount == 22);
