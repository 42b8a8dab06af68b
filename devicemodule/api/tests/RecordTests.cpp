// The records the procedure fills for the framework, byte for byte, and the tables it keeps.

#include "devicemodule/api/tests/ProcedureFixture.h"

#include <cstring>
#include <string>

namespace apitest {
namespace {

// The ability record as the framework reads it, built from offsets alone.
std::vector<UInt8> ExpectedAbility(const char* port)
{
    // Starting from zeros makes each byte not set below an expected 0, so text padding and the
    // gaps between words are checked too.
    std::vector<UInt8> bytes(148, 0);
    // Copies the characters without a terminator; the zero fill supplies it. "TARVO" covers bytes
    // 0 to 4 and leaves 5 to 11 at 0.
    auto text = [&](size_t at, const std::string& s) { std::memcpy(&bytes[at], s.data(), s.size()); };
    auto word = [&](size_t at, UInt16 v) {
        bytes[at] = UInt8(v & 0xFF);  // host order on this little-endian host
        bytes[at + 1] = UInt8(v >> 8);
    };
    text(0, "TARVO");
    text(12, "QZ-71045K");
    text(32, "1.0.3.0");
    text(40, port);
    text(52, "UNKNOWN");
    text(60, "Toshiba2955");
    // 27216 is 0x6A50, so byte 84 becomes 0x50 and byte 85 becomes 0x6A.
    word(84, 27216);
    word(86, 37440);
    word(92, 3200);
    word(94, 3200);
    word(96, 6400);
    word(98, 3200);
    word(100, 6400);
    word(102, 160);
    word(104, 136);
    bytes[109] = 17;
    word(128, 27216);
    word(130, 37440);
    word(132, 3200);
    word(134, 6400);
    word(136, 142);
    return bytes;
}

// Comparing raw bytes instead of fields means a shift in the struct's layout fails here just as a
// wrong value does. The port type may change only the text at offset 40.
TEST_F(ProcedureTest, AbilityRecordByteForByteOnBothPortTypes)
{
    for (UInt32 portType : {1u, 2u}) {
        ProbeBook scan;
        scan.SetPortType(portType);
        std::vector<UInt8> record(148, 0xA5);  // every byte is written, the unused ones 0
        ASSERT_EQ(scan.GetScannerAbilityEx(reinterpret_cast<SCANNERABILITYEX*>(record.data())), 1);
        EXPECT_EQ(record, ExpectedAbility(portType == 2 ? "USB2.0" : "USB1.1")) << portType;
    }
}

TEST_F(ProcedureTest, ButtonInfoAndFeederRecords)
{
    ProbeBook scan;
    UInt8 info[8];
    std::memset(info, 0xA5, sizeof info);
    EXPECT_EQ(scan.InitialButton(reinterpret_cast<tagsButtonInfo*>(info)), 1);
    // The zeros matter as much as the numbers: the 0xA5 fill would show through any byte
    // InitialButton left alone.
    const UInt8 expected[8] = {3, 0, 0, 0, 4, 0, 4, 0};
    EXPECT_EQ(std::memcmp(info, expected, 8), 0);

    UInt8 feeder[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    EXPECT_EQ(scan.GetADFMode(reinterpret_cast<tagADFParameter*>(feeder)), 1);
    EXPECT_EQ(feeder[0], 0);
    EXPECT_EQ(feeder[1], 0xA5);  // only the first byte is the device module's
}

// The state is a set of bits, and a press is reported only when exactly one of the low four is
// set. State 3 is bits 1 and 2 together and reads as no press, as does the unknown bit 16. The
// button comes back as its bit value, so state 4 gives 4, not 3.
TEST_F(ProcedureTest, PushButtonReportsOneButtonAtATime)
{
    struct Case {
        UInt16 state;
        UInt8 pressed, button;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0x80, 1}, {2, 0x80, 2}, {4, 0x80, 4}, {8, 0x80, 8},
                          {3, 0, 0}, {5, 0, 0},    {16, 0, 0},   {0xFFFF, 0, 0}};
    ProbeBook scan;
    for (const Case& c : cases) {
        State().buttons = c.state;
        UInt8 record[6];
        std::memset(record, 0xA5, sizeof record);
        ASSERT_EQ(scan.ReadPushButton(reinterpret_cast<tagsReadButtonIndex*>(record)), 1) << c.state;
        const UInt8 expected[6] = {c.pressed, c.button, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(record, expected, 6), 0) << c.state;
    }
    State().apiReturn = 0;
    tagsReadButtonIndex record{};
    EXPECT_EQ(scan.ReadPushButton(&record), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
}

TEST_F(ProcedureTest, LightSourceRecordComesBackWithTheUnitByte)
{
    ProbeBook scan;
    tagTPUParameter out{};
    std::memset(&out, 0xA5, sizeof out);
    // The status reads the other way round from the record: 0 here means unitAttached is 1.
    State().deviceStatus1 = 0;
    EXPECT_EQ(scan.GetTPUMode(&out), 1);
    const UInt8 attached[13] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&out, attached, 13), 0);
    // out still holds unitAttached 1 from the first call, so the 0 below shows that a failing call
    // writes the record as well.
    State().deviceStatus1 = 1;
    State().apiReturn = 0;
    EXPECT_EQ(scan.GetTPUMode(&out), 0);
    EXPECT_EQ(out.unitAttached, 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
}

TEST_F(ProcedureTest, GradationRecordsStartFromTheDefaults)
{
    ProbeBook scan;
    tagsAgData fresh{};
    std::memset(&fresh, 0xA5, sizeof fresh);
    scan.initAG(&fresh);
    for (int w = 0; w <= 20; ++w) {
        // Three words have defaults of their own; the other eighteen of the 21 that are set share
        // 4096.
        const UInt16 expected = w == 1 ? 65535 : w == 7 ? 30427 : w == 17 ? 61000 : 4096;
        EXPECT_EQ(fresh.words[w], expected) << w;
    }
    EXPECT_EQ(fresh.words[21], 0xA5A5);  // not set

    // The record set is kept apart from the one handed back, which a film scan writes.
    tagsAgData set{};
    // Values unlike the defaults: if GetAGData handed this record back, word 7 would read 21 and
    // word 18 would read 54.
    for (int w = 0; w < 22; ++w)
        set.words[w] = UInt16(w * 3);
    EXPECT_EQ(scan.SetAGData(&set), 1);
    tagsAgData used{};
    EXPECT_EQ(scan.GetAGData(&used), 1);
    EXPECT_EQ(used.words[18], 4096);
    EXPECT_EQ(used.words[7], 30427);
}

// Kinds 1 to 3 pick one of three planes of 65536 entries, so kind 3 starts at 2 * 65536. One
// 16-bit entry feeds both tables: the whole value goes to m_Gamma16Table and its high byte to
// m_GammaTable.
TEST_F(ProcedureTest, SecondGammaLoadsOneChannelFromLittleEndianEntries)
{
    ProbeBook scan;
    // The odd step varies both bytes of the index: i = 4099 is 0x1003, expected as 0x10 in the
    // 8-bit table and 0x1003 in the other.
    for (UInt32 i = 0; i < 65536; i += 4099) {
        EXPECT_EQ(scan.m_GammaTable[2 * 65536 + i], UInt8(i >> 8));
        EXPECT_EQ(scan.m_Gamma16Table[2 * 65536 + i], UInt16(i));
    }
    std::vector<UInt8> table(2 * 65536, 0);
    // Low byte first: 0x34 then 0x12 is entry 0x1234, whose high byte 0x12 is what the 8-bit table
    // gets.
    table[2 * 0x8000] = 0x34;
    table[2 * 0x8000 + 1] = 0x12;
    EXPECT_EQ(scan.SetSecondGamma(table.data(), 3, UInt32(table.size())), 1);
    EXPECT_EQ(scan.m_GammaTable[2 * 65536 + 0x8000], 0x12);
    EXPECT_EQ(scan.m_Gamma16Table[2 * 65536 + 0x8000], 0x1234);
    EXPECT_EQ(scan.m_Gamma16Table[2 * 65536 + 0x7FFF], 0);
    EXPECT_EQ(scan.m_Gamma16Table[1 * 65536 + 0x8000], 0x8000);  // green untouched

    for (UInt8 kind : {0, 4, 255}) {
        EXPECT_EQ(scan.SetSecondGamma(table.data(), kind, 0), 0) << int(kind);
        EXPECT_EQ(StatusOf(scan), kDeviceBadGamma);
    }
    // Still the identity value, so none of the refused kinds was taken for the first channel.
    EXPECT_EQ(scan.m_Gamma16Table[0x8000], 0x8000);

    // The chip fails only after the tables are filled, so a 0 from this call does not mean that
    // the old gamma is still in place.
    State().apiReturn = 0;
    EXPECT_EQ(scan.SetSecondGamma(table.data(), 1, 0), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
    EXPECT_EQ(scan.m_Gamma16Table[0x8000], 0x1234);  // the channel stays filled
}

TEST_F(ProcedureTest, CallsWithoutEffectAnswerSuccess)
{
    ProbeBook scan;
    // Seeded with a failure status, so the check after the calls can tell that none of them resets
    // it.
    scan.m_Status = kDeviceBadGamma;
    unsigned char bytes[4] = {};
    unsigned short words[4] = {};
    // Kind 9 would be refused by SetSecondGamma; here the arguments do not matter, and the null
    // tables below are accepted too.
    EXPECT_EQ(scan.SetFirstGamma(bytes, 9, 4), 1);
    EXPECT_EQ(scan.SetGammaTable(nullptr, 0, 0), 1);
    EXPECT_EQ(scan.SetMaskingTable(nullptr), 1);
    EXPECT_EQ(scan.SelfCheck(), 1);
    EXPECT_EQ(scan.GetShadingData(words, 1, 2, 3, 4, 5), 1);
    EXPECT_EQ(scan.SetShadingData(words, 1, 2, 3, 4, 5), 1);
    EXPECT_EQ(StatusOf(scan), kDeviceBadGamma);
    EXPECT_EQ(scan.m_Gamma16Table[0x8000], 0x8000);
}

} // namespace
} // namespace apitest
