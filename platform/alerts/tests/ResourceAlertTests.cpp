/*
 * Builds 'ALRT' and 'DITL' resources byte by byte in memory and checks what the alert calls make
 * of them. The fixture installs the bytes as handles in a shared map and registers a lookup into
 * it, so each alert call finds its template there, then the item list that the template names.
 * Tests set the texts or queue an answer first, call the alert, then compare the returned item
 * with the record from Shown(). Alert stages carry over between calls, so the order of calls and
 * stage resets matters.
 */
#include "platform/alerts/AlertsTestAPI.h"

#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Resources built in memory, handed to the alerts through the test source.
std::map<std::pair<ResType, SInt16>, Handle> g_resources;

// A missing entry gives null, which is how the tests present an absent resource. The handle stays
// owned by the map.
Handle Source(ResType type, SInt16 id)
{
    auto it = g_resources.find({type, id});
    return it == g_resources.end() ? nullptr : it->second;
}

// Resource data is big-endian, so the high byte goes first: 0x11C4 becomes 0x11, 0xC4.
void Put16(std::vector<UInt8>& out, UInt16 v)
{
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}

void PutRect(std::vector<UInt8>& out, SInt16 t, SInt16 l, SInt16 b, SInt16 r)
{
    for (SInt16 v : {t, l, b, r})
        Put16(out, UInt16(v));
}

struct Item {
    UInt8 type;
    std::string text;
};

// Each text must fit in 255 bytes, because its length is stored in one byte.
std::vector<UInt8> ItemList(const std::vector<Item>& items)
{
    std::vector<UInt8> out;
    // The list starts with the number of items minus one, so three items store 2.
    Put16(out, UInt16(items.size() - 1));
    for (const Item& item : items) {
        // Four placeholder bytes come before each item's rectangle.
        out.resize(out.size() + 4, 0);
        PutRect(out, 10, 10, 30, 80);
        out.push_back(item.type);
        out.push_back(UInt8(item.text.size()));
        out.insert(out.end(), item.text.begin(), item.text.end());
        // Items start on even offsets, so a text of odd length gets a pad byte that its length
        // byte does not count.
        if (item.text.size() & 1)
            out.push_back(0);
    }
    return out;
}

std::vector<UInt8> AlertTemplate(SInt16 itemsID, UInt16 stages)
{
    std::vector<UInt8> out;
    PutRect(out, 40, 40, 140, 340);
    Put16(out, UInt16(itemsID));
    Put16(out, stages);
    return out;
}

// Use a new type and id pair for each call: a replaced entry would drop its old handle before
// TearDown could dispose of it.
void Install(ResType type, SInt16 id, const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    g_resources[{type, id}] = h;
}

class ResourceAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        alerts_test::Reset();
        alerts_test::SetResourceSource(Source);
        Install('DITL', 200, ItemList({{kButtonDialogItem, "OK"}, {kButtonDialogItem, "Cancel"},
                                       {kStaticTextDialogItem | kItemDisableBit, "Error ^0 in ^1."}}));
        // Stage 1: drawn, item 1 default; stage 2: drawn, item 2 default; stages 3 and 4: beep only.
        Install('ALRT', 128, AlertTemplate(200, 0x11C4));
        Install('ALRT', 129, AlertTemplate(999, 0x4444));  // its item list is missing
    }
    void TearDown() override
    {
        // The lookup is detached before the handles are disposed of, so it cannot hand out a dead
        // one.
        alerts_test::SetResourceSource(nullptr);
        alerts_test::Reset();
        for (auto& [key, h] : g_resources)
            DisposeHandle(h);
        g_resources.clear();
    }
};

TEST_F(ResourceAlertTest, TextsFromParamTextAndAnswers)
{
    ParamText(reinterpret_cast<ConstStr255Param>("\x03-43"), reinterpret_cast<ConstStr255Param>("\x04scan"), nullptr,
              nullptr);
    EXPECT_EQ(StopAlert(128, nullptr), 1);
    // Back to the first stage, where item 1 is the default. At the second stage the default is
    // item 2, and the queued 2 could not be told from it.
    ResetAlertStage();
    alerts_test::QueueAnswer(2);
    EXPECT_EQ(CautionAlert(128, nullptr), 2);
    ResetAlertStage();
    alerts_test::QueueAnswer(3);  // static text is not a button
    EXPECT_EQ(NoteAlert(128, nullptr), 1);

    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, alerts_test::ShownAlert::Kind::resource);
    EXPECT_EQ(shown[0].alertID, 128);
    EXPECT_EQ(shown[0].alertType, kAlertStopAlert);
    ASSERT_EQ(shown[0].items.size(), 3u);
    EXPECT_EQ(shown[0].items[2], "Error -43 in scan.");
    EXPECT_EQ(shown[0].paramTexts[1], "scan");
    EXPECT_EQ(shown[0].cancelItem, 2);
    EXPECT_TRUE(shown[1].scripted);
    EXPECT_TRUE(shown[2].rejectedScript);
}

TEST_F(ResourceAlertTest, StagesOfARepeatedAlert)
{
    EXPECT_EQ(Alert(128, nullptr), 1);
    EXPECT_EQ(GetAlertStage(), 0);
    EXPECT_EQ(Alert(128, nullptr), 2);  // second stage: item 2 is the default
    EXPECT_EQ(GetAlertStage(), 1);
    EXPECT_EQ(Alert(128, nullptr), -1);  // third stage: not drawn
    EXPECT_EQ(Alert(128, nullptr), -1);
    EXPECT_EQ(GetAlertStage(), 3);
    // The two calls that were not drawn left no record.
    EXPECT_EQ(alerts_test::Shown().size(), 2u);
    ResetAlertStage();
    EXPECT_EQ(Alert(128, nullptr), 1);
}

TEST_F(ResourceAlertTest, MissingOrDamagedResourcesAnswerMinusOne)
{
    ParamText(reinterpret_cast<ConstStr255Param>("\x04kept"), nullptr, nullptr, nullptr);
    EXPECT_EQ(Alert(129, nullptr), -1);
    EXPECT_EQ(Alert(130, nullptr), -1);
    const std::vector<UInt8> whole = ItemList({{kButtonDialogItem, "OK"}, {kButtonDialogItem, "Cancel"}});
    // The whole list takes 38 bytes: 2 for the count, 16 for "OK" and 20 for "Cancel". Cutting at
    // 20 leaves 2 bytes of the second item, while the count still promises two.
    const std::vector<UInt8> damaged(whole.begin(), whole.begin() + 20);  // the second item cut short
    Install('DITL', 201, damaged);
    Install('ALRT', 131, AlertTemplate(201, 0x4444));
    EXPECT_EQ(Alert(131, nullptr), -1);
    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 3u);
    // Unlike a stage that is not drawn, a failed lookup is recorded, together with the current
    // parameter texts.
    for (const auto& alert : shown) {
        EXPECT_TRUE(alert.resourceMissing);
        EXPECT_EQ(alert.paramTexts[0], "kept");
    }
}

}  // namespace
