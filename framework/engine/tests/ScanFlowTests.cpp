// The 56 scan-flow rows, each found by every key it serves, and the keys no row serves.
#include "framework/engine/CScanFlow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The table as the scan flows are documented, row by row: kind, film, colour modes, download
// masking, download gamma, scan format, monitor curve, soft masking, gamma stage, colour to
// grey, grey to binary.
const SScanFlow kDocumented[56] = {
    {0, 0, 3, 0, 2, 0, 3, 1, 2, 0, 0},    {0, 0, 48, 0, 2, 0, 3, 0, 2, 1, 0},   {0, 0, 4096, 0, 2, 0, 1, 0, 0, 1, 1},
    {6, 0, 1, 0, 3, 0, 4, 1, 2, 0, 0},    {6, 0, 2, 0, 1, 1, 0, 1, 2, 0, 0},    {6, 0, 16, 0, 3, 2, 4, 0, 2, 0, 0},
    {6, 0, 4096, 0, 1, 2, 0, 0, 0, 0, 1}, {9, 0, 1, 0, 2, 0, 3, 1, 2, 0, 0},    {9, 0, 16, 0, 2, 2, 3, 0, 2, 0, 0},
    {9, 0, 4096, 0, 2, 2, 0, 0, 0, 0, 3}, {1, 0, 3, 0, 2, 0, 3, 0, 3, 0, 0},    {7, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0},
    {7, 0, 2, 0, 1, 1, 0, 0, 3, 0, 0},    {2, 0, 3, 0, 2, 0, 3, 0, 2, 0, 0},    {2, 0, 48, 0, 2, 0, 3, 0, 2, 1, 0},
    {2, 0, 4096, 0, 2, 0, 1, 0, 0, 1, 1}, {8, 0, 1, 0, 1, 1, 0, 0, 2, 0, 0},    {8, 0, 2, 0, 1, 1, 0, 0, 2, 0, 0},
    {8, 0, 16, 0, 1, 1, 0, 0, 2, 1, 0},   {8, 0, 4096, 0, 1, 2, 0, 0, 0, 0, 1}, {10, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0},
    {10, 0, 16, 0, 2, 2, 0, 0, 0, 0, 0},  {10, 0, 4096, 0, 2, 2, 0, 0, 0, 0, 3}, {0, 1, 3, 0, 1, 1, 0, 1, 2, 0, 0},
    {0, 1, 48, 0, 1, 1, 0, 0, 2, 1, 0},   {3, 1, 1, 0, 5, 1, 0, 1, 2, 0, 0},    {3, 1, 2, 0, 5, 1, 0, 1, 2, 0, 0},
    {3, 1, 16, 0, 5, 1, 0, 0, 2, 1, 0},   {3, 1, 32, 0, 5, 1, 0, 0, 2, 1, 0},   {6, 1, 1, 0, 5, 1, 0, 1, 2, 0, 0},
    {6, 1, 2, 0, 5, 1, 0, 1, 2, 0, 0},    {6, 1, 16, 0, 5, 1, 0, 0, 2, 1, 0},   {6, 1, 32, 0, 5, 1, 0, 0, 2, 1, 0},
    {9, 1, 1, 0, 5, 1, 0, 1, 2, 0, 0},    {9, 1, 2, 0, 5, 1, 0, 1, 2, 0, 0},    {9, 1, 16, 0, 5, 1, 0, 0, 2, 1, 0},
    {9, 1, 32, 0, 5, 1, 0, 0, 2, 1, 0},   {1, 1, 3, 0, 1, 1, 0, 0, 3, 0, 0},    {4, 1, 1, 0, 5, 1, 0, 0, 3, 0, 0},
    {4, 1, 2, 0, 5, 1, 0, 0, 3, 0, 0},    {7, 1, 1, 0, 5, 1, 0, 0, 3, 0, 0},    {7, 1, 2, 0, 5, 1, 0, 0, 3, 0, 0},
    {2, 1, 3, 0, 1, 1, 0, 0, 2, 0, 0},    {2, 1, 48, 0, 1, 1, 0, 0, 2, 1, 0},   {5, 1, 1, 0, 5, 1, 0, 0, 2, 0, 0},
    {5, 1, 2, 0, 5, 1, 0, 0, 2, 0, 0},    {5, 1, 16, 0, 5, 1, 0, 0, 2, 1, 0},   {5, 1, 32, 0, 5, 1, 0, 0, 2, 1, 0},
    {8, 1, 1, 0, 5, 1, 0, 0, 2, 0, 0},    {8, 1, 2, 0, 5, 1, 0, 0, 2, 0, 0},    {8, 1, 16, 0, 5, 1, 0, 0, 2, 1, 0},
    {8, 1, 32, 0, 5, 1, 0, 0, 2, 1, 0},   {10, 1, 1, 0, 5, 1, 0, 0, 2, 0, 0},   {10, 1, 2, 0, 5, 1, 0, 0, 2, 0, 0},
    {10, 1, 16, 0, 5, 1, 0, 0, 2, 1, 0},  {10, 1, 32, 0, 5, 1, 0, 0, 2, 1, 0},
};

// Each entry is a single mode bit, as a request carries it, while a row's colour modes are a mask
// that may hold several of them. A new mode has to be added here, or both key loops below pass it
// by.
const uint32_t kBits[] = {kFlowColor, kFlowColor48, kFlowGray8, kFlowGray16, kFlowBlackWhite};

// Compares the raw bytes of the two rows, so each field counts, including those that the lookup
// doesn't use.
bool SameRow(const SScanFlow& a, const SScanFlow& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ScanFlowTest : public ::testing::Test {
protected:
    // The constructor makes the new object the one GetScanFlow returns, so this pointer doesn't
    // have to be registered anywhere.
    CScanFlow* m_flow = new CScanFlow;
    // Deletes the current object rather than m_flow, because a test may have replaced or deleted
    // it. With none left, GetScanFlow gives null and the delete does nothing.
    void TearDown() override { delete CScanFlow::GetScanFlow(); }
};

TEST_F(ScanFlowTest, EveryRowIsFoundByEveryKeyItServes)
{
    // The engine's count drives the loop and indexes kDocumented, so a row added to the engine's
    // table needs its documented copy at the same place here.
    for (int row = 0; row < sNumOfScanFlow; ++row) {
        const SScanFlow& documented = kDocumented[row];
        EXPECT_TRUE(SameRow(sScanFlow[row], documented)) << "row " << row;
        for (uint32_t bit : kBits) {
            // A mask of 48 passes for bits 16 and 32, so row 1 is looked up twice, once as 8-bit
            // and once as 16-bit grey.
            if (!(uint32_t(documented.colorModes) & bit))
                continue;
            const SFlowHeader key{uint32_t(documented.kind), uint32_t(documented.film), bit};
            const SScanFlow* found = m_flow->Get(key);
            ASSERT_NE(found, nullptr) << "row " << row << " bit " << bit;
            // The distance from the table's start is the row number. Checking it, and not only
            // that something was found, also shows that no earlier row answers for the same key.
            EXPECT_EQ(found - sScanFlow, row) << "bit " << bit;
        }
    }
}

TEST_F(ScanFlowTest, KeysNoRowServesFindNothing)
{
    // Tries 12 kinds x 2 film values x 5 bits, 120 keys. The 56 rows give one key each and ten of
    // them a second, hence 66; a higher count would mean that a key is answered which no row
    // lists.
    int found = 0;
    for (uint32_t kind = 0; kind <= 11; ++kind)
        for (uint32_t film = 0; film <= 1; ++film)
            for (uint32_t bit : kBits)
                found += m_flow->Get({kind, film, bit}) != nullptr;
    EXPECT_EQ(found, 66) << "keys served by the 56 rows (rows 0, 1, 10, 13, 14, 23, 24, 37, 42, 43 serve two)";

    // Near misses, each differing from the served keys in one respect: a mode the kind lacks, a
    // kind without rows for that film value, a kind or film value outside the table, and a key
    // with no mode bit at all.
    const SFlowHeader gaps[] = {
        {3, 1, kFlowBlackWhite},  {0, 1, kFlowBlackWhite}, {1, 0, kFlowGray8}, {7, 1, kFlowGray8},
        {3, 0, kFlowColor},       {4, 1, kFlowGray8}, {6, 0, kFlowGray16}, {8, 0, kFlowGray16},
        {9, 0, kFlowColor48},     {10, 0, kFlowGray16},    {11, 0, kFlowColor}, {0, 2, kFlowColor},
        {0, 0, 0},
    };
    for (const SFlowHeader& key : gaps)
        EXPECT_EQ(m_flow->Get(key), nullptr) << key.kind << " " << key.film << " " << key.colorMode;
}

TEST_F(ScanFlowTest, RowsTheScanSetUpReliesOn)
{
    const SScanFlow* grey = m_flow->Get({kFlowOrdinary, 0, kFlowGray8});
    ASSERT_EQ(grey - sScanFlow, 1);
    EXPECT_EQ(grey->scanFormat, 0) << "the device scans RGB 24-bit";
    EXPECT_EQ(grey->colorToGray, 1);

    // Black and white also starts from a colour scan here: row 2 has scan format 0 and sets both
    // colour to grey and grey to binary, so the two conversions follow one another.
    const SScanFlow* bw = m_flow->Get({kFlowOrdinary, 0, kFlowBlackWhite});
    ASSERT_EQ(bw - sScanFlow, 2);
    EXPECT_EQ(bw->grayToBinary, 1);

    const SScanFlow* deep = m_flow->Get({kFlowNoUI, 0, kFlowColor48});
    ASSERT_EQ(deep - sScanFlow, 4);
    EXPECT_EQ(deep->scanFormat, 1);
    EXPECT_EQ(deep->downloadGamma, 1);

    // Row 25 lists 8-bit colour alone; 48-bit colour for the same kind is the separate row 26.
    EXPECT_EQ(m_flow->Get({kFlowFilmImage, 1, kFlowColor}) - sScanFlow, 25);
}

TEST_F(ScanFlowTest, ChangeMakesTheAnswerCurrentAndNoneClearsIt)
{
    EXPECT_EQ(CScanFlow::GetScanFlow(), m_flow);
    EXPECT_EQ(m_flow->GetCurrent(), nullptr);
    const SScanFlow* row = m_flow->Change({kFlowMulti, 1, kFlowGray16});
    EXPECT_EQ(row - sScanFlow, 36);
    EXPECT_EQ(m_flow->GetCurrent(), row);
    // This kind has no black-and-white row. The failed change must also drop row 36, so that a
    // caller can't go on scanning with the row of an earlier request.
    EXPECT_EQ(m_flow->Change({kFlowFilmImage, 1, kFlowBlackWhite}), nullptr);
    EXPECT_EQ(m_flow->GetCurrent(), nullptr);

    // A new object replaces the current one.
    auto* next = new CScanFlow;
    EXPECT_EQ(CScanFlow::GetScanFlow(), next);
    delete next;
    EXPECT_EQ(CScanFlow::GetScanFlow(), nullptr);
    // TearDown doesn't read m_flow; clearing it only keeps a stale pointer from being used.
    m_flow = nullptr;
}

} // namespace
