// Tone files on their own: the bytes a tone file holds, read here by offset as another program
// would; the records refused; the names around the dialogs.
#include "framework/ui/pages/ToneFile.h"
#include "framework/ui/pages/ToneFileNames.h"

#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tonefiletest {

using namespace recordbytes;

SToneInfo Neutral(OSType kind = kToneInfoColor) { return NeutralToneInfo(kind); }

// Reads the eight bytes in the machine's own order, where BigDouble reads them big-endian. memcpy
// is used because the offset need not be aligned for a double.
double HostDouble(const std::vector<UInt8>& b, size_t at)
{
    double value;
    std::memcpy(&value, b.data() + at, 8);
    return value;
}

TEST(ToneFileBytes, AnotherReaderFindsEveryFieldAtItsOffset)
{
    // The values differ from one another and sit on different channels, so a field written at a
    // neighbour's offset is noticed.
    SToneInfo info = Neutral();
    info.briContChannel = 2;
    info.brightness[1] = 150;
    info.contrast[3] = 90;
    info.gammaChannel = 1;
    info.gamma[2] = 2.25;
    // Kept in step with gamma[2], because the last check compares the whole struct and the
    // reciprocals are part of it.
    info.reciprocalGamma[2] = 1 / 2.25;
    info.black[0] = 12, info.middle[0] = 120, info.white[0] = 240;
    info.greyBalance[3] = 133;
    info.afterChannel = 3, info.curveChannel = 1;
    info.points[1][0] = Point{0, 0}, info.points[1][1] = Point{150, 128}, info.points[1][2] = Point{255, 255};
    info.pointCount[1] = 3;
    info.points[1][14] = Point{7, 9};  // a slot past the count is stored too
    info.curveKind[1] = 5;
    info.reserved = 0x01020304;

    const std::vector<UInt8> b = ToneFileBytes(info);
    // The offsets below follow from the sizes. The points start at 160 and take four channels of
    // 15 points of 4 bytes, 240 in all, which puts the counts at 400; four 2-byte counts and four
    // 2-byte curve kinds lead to 416, and four 8-byte reciprocals end at 448.
    ASSERT_EQ(b.size(), 448u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "ColO");
    EXPECT_EQ(Big32(b, 4), 16u);
    // The neutral gamma 1.8 as a big-endian IEEE double, spelled out so that this check doesn't
    // lean on the BigDouble helper.
    const UInt8 gamma18[8] = {0x3F, 0xFC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCD};
    EXPECT_EQ(std::memcmp(b.data() + 52, gamma18, 8), 0);
    EXPECT_EQ(Big32(b, 12), 2u);
    // The 4-byte arrays take 16 bytes for four channels: brightness from 16, contrast from 32.
    // Channel 1 of the first is at 20 and channel 3 of the second at 44.
    EXPECT_EQ(Big32(b, 16 + 4), 150u);
    EXPECT_EQ(Big32(b, 32 + 12), 90u);
    EXPECT_EQ(Big32(b, 48), 1u);
    EXPECT_DOUBLE_EQ(BigDouble(b, 52 + 16), 2.25);
    EXPECT_EQ(Big32(b, 88), 12u);
    EXPECT_EQ(Big32(b, 104), 120u);
    EXPECT_EQ(Big32(b, 120), 240u);
    EXPECT_EQ(Big32(b, 136 + 12), 133u);
    EXPECT_EQ(Big32(b, 152), 3u);
    EXPECT_EQ(Big32(b, 156), 1u);
    // Channel 1's points: (v, h) pairs from 160 + 60.
    EXPECT_EQ(Big16(b, 220 + 4), 150u);
    EXPECT_EQ(Big16(b, 220 + 6), 128u);
    // Slot 14 is the last of the fifteen, at 220 + 56 = 276, and it is found although the count
    // says 3.
    EXPECT_EQ(Big16(b, 220 + 14 * 4), 7u);
    EXPECT_EQ(Big16(b, 220 + 14 * 4 + 2), 9u);
    EXPECT_EQ(Big16(b, 400 + 2), 3u);
    EXPECT_EQ(Big16(b, 408 + 2), 5u);
    // The reserved word and the reciprocal gammas stay in the writer's order.
    UInt32 reserved;
    std::memcpy(&reserved, b.data() + 8, 4);
    EXPECT_EQ(reserved, 0x01020304u);
    EXPECT_DOUBLE_EQ(HostDouble(b, 416 + 16), 1 / 2.25);

    SToneInfo back;
    ASSERT_EQ(ToneInfoFromFileBytes(b.data(), b.size(), kToneInfoColor, back), noErr);
    // memcmp also covers the unused point slots and the reserved word, so the round trip has to
    // keep them unchanged.
    EXPECT_EQ(std::memcmp(&back, &info, sizeof info), 0);
}

TEST(ToneFileBytes, DamagedOrForeignFilesAreRefusedAndTheRecordKept)
{
    // Comparisons such as nan <= 0 are false, so a range check that only looks for values too
    // small would let it through; it gets a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(std::vector<UInt8>&)> damage;
        OSType wanted;
        OSErr expected;
    };
    // The damage goes in at the offsets read above. Counts are big-endian, so bytes 0 and 16 at
    // 400 mean 16 points, one more than the 15 slots; 0xFFFF at 406 is channel 3's count and would
    // be -1 as a signed number. Channel 7 lies outside 0 to 3. Extra bytes at the end and reversed
    // reciprocals are accepted.
    const Case cases[] = {
        {"whole", [](std::vector<UInt8>&) {}, kToneInfoColor, noErr},
        {"longer than a record (the rest ignored)", [](std::vector<UInt8>& b) { b.push_back(0xEE); }, kToneInfoColor, noErr},
        {"a byte short", [](std::vector<UInt8>& b) { b.pop_back(); }, kToneInfoColor, kToneFileRefused},
        {"empty", [](std::vector<UInt8>& b) { b.clear(); }, kToneInfoColor, kToneFileRefused},
        {"a grey file while colour is wanted", [](std::vector<UInt8>&) {}, kToneInfoGray, kToneFileRefused},
        {"version 15", [](std::vector<UInt8>& b) { Put32(b, 4, 15); }, kToneInfoColor, kToneFileRefused},
        {"16 points", [](std::vector<UInt8>& b) { b[400] = 0, b[401] = 16; }, kToneInfoColor, kToneFileRefused},
        {"65535 points", [](std::vector<UInt8>& b) { b[406] = 0xFF, b[407] = 0xFF; }, kToneInfoColor, kToneFileRefused},
        {"gamma 0", [](std::vector<UInt8>& b) { PutDouble(b, 52, 0.0); }, kToneInfoColor, kToneFileRefused},
        {"gamma -1.8", [](std::vector<UInt8>& b) { PutDouble(b, 60, -1.8); }, kToneInfoColor, kToneFileRefused},
        {"gamma not a number", [nan](std::vector<UInt8>& b) { PutDouble(b, 68, nan); }, kToneInfoColor, kToneFileRefused},
        {"black above white", [](std::vector<UInt8>& b) { Put32(b, 88, 250); }, kToneInfoColor, kToneFileRefused},
        {"channel 7", [](std::vector<UInt8>& b) { Put32(b, 12, 7); }, kToneInfoColor, kToneFileRefused},
        {"reciprocal gammas of another byte order (made again)",
         [](std::vector<UInt8>& b) { std::reverse(b.begin() + 416, b.begin() + 424); }, kToneInfoColor, noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> bytes = ToneFileBytes(Neutral());
        c.damage(bytes);
        // The output starts as a grey record with an odd brightness, so anything written into it
        // by a refused read would show.
        SToneInfo out = Neutral(kToneInfoGray);
        out.brightness[0] = 77;
        const SToneInfo before = out;
        const OSErr err = ToneInfoFromFileBytes(bytes.data(), bytes.size(), c.wanted, out);
        EXPECT_EQ(err, c.expected);
        // A refusal must leave each byte of the caller's record alone. On success the reciprocal
        // is 1 / 1.8, about 0.556, even where the file's own copy had its bytes reversed.
        if (err != noErr)
            EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
        else
            EXPECT_DOUBLE_EQ(out.reciprocalGamma[0], 1 / 1.8);
    }
}

// Builds a Str255: 256 zeroed bytes with the length in byte 0. The text may have at most 255
// characters, as the length is one byte and the copy has no other limit.
std::vector<UInt8> Pascal(const std::string& s)
{
    std::vector<UInt8> p(256, 0);
    p[0] = UInt8(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

TEST(ToneFileNames, TheOpenDialogShowsTheKindsTypeOrItsExactExtension)
{
    // A matching type shows the file whatever its name is. Otherwise the part after the last dot
    // has to equal the extension exactly: "ADC" and "adcx" fail, and "notes.adc.txt" counts as
    // txt. A grey file named .adc is shown while colour is wanted, because the extension is
    // enough.
    const struct {
        OSType type;
        const char* name;
        OSType wanted;
        const char* extension;
        bool shown;
    } cases[] = {
        {kToneInfoColor, "anything", kToneInfoColor, "adc", true},
        {kToneInfoGray, "grey.adg", kToneInfoColor, "adc", false},
        {kToneInfoGray, "grey tones.adc", kToneInfoColor, "adc", true},
        {kToneInfoGray, "grey.ADC", kToneInfoColor, "adc", false},
        {kToneInfoColor, "colour.adg", kToneInfoGray, "adg", true},
        {'TEXT', "notes.adc.txt", kToneInfoColor, "adc", false},
        {'TEXT', "no extension", kToneInfoColor, "adc", false},
        {'TEXT', "ends in a dot.", kToneInfoColor, "adc", false},
        {'TEXT', "x.adcx", kToneInfoColor, "adc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsToneFileShown(c.type, Pascal(c.name).data(), c.wanted, c.extension), c.shown) << c.name;
}

TEST(ToneFileNames, TypingReplacesTheNameBeforeItsExtension)
{
    // The end is the position of the last dot: 19 in "Velmora Colour Tone.adc", 8 in
    // "two.dots.adg". With nothing after the dot the whole name is selected, dot included, giving
    // 9 for "trailing.". A name without a dot gives 32768 stored in a signed 16-bit field, which
    // reads as -32768. ".adc" selects nothing.
    const struct {
        const char* name;
        SInt16 end;
    } cases[] = {
        {"Velmora Colour Tone.adc", 19},
        {"two.dots.adg", 8},
        {"trailing.", 9},
        {"no extension", SInt16(UInt16(32768))},
        {".adc", 0},
    };
    for (const auto& c : cases) {
        // The temporary string lives until the end of this statement, which is long enough because
        // the selection is returned by value.
        const ControlEditTextSelectionRec s = ToneFileBaseSelection(Pascal(c.name).data());
        EXPECT_EQ(s.selStart, 0) << c.name;
        EXPECT_EQ(s.selEnd, c.end) << c.name;
    }
}

TEST(ToneFileNames, TheProposedNameIsCutAt255)
{
    Str255 out{};
    ComposeToneFileName(Pascal("Velmora 5710K Settings").data(), Pascal(" Colour Tone.adc").data(), out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Velmora 5710K Settings Colour Tone.adc");
    // 250 characters and the 16 of " Colour Tone.adc" make 266, so 5 of the second part fit: the
    // result ends in " Colo" and the extension is lost.
    const std::string base(250, 'b');
    ComposeToneFileName(Pascal(base).data(), Pascal(" Colour Tone.adc").data(), out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 255), base + " Colo");
}

}  // namespace tonefiletest
