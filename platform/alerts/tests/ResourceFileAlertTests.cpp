/*
 * Checks that an alert finds its template and item list in an opened resource file, with no test
 * source installed. The test builds both resources in memory, serializes them as a fork, writes
 * that to a temporary folder and opens it before calling the alert.
 */
#include "platform/alerts/AlertsTestAPI.h"

#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

void Put16(std::vector<UInt8>& out, UInt16 v)
{
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}

}  // namespace

TEST(ResourceFileAlerts, AlertComesFromTheCurrentChain)
{
    testsupport::TempRoot root;
    alerts_test::Reset();
    platform::resources::ResourceForkImage image;
    platform::resources::ResourceRecord alrt;
    alrt.type = 'ALRT';
    alrt.id = 16004;
    for (SInt16 v : {40, 40, 140, 340})
        Put16(alrt.data, UInt16(v));
    Put16(alrt.data, 16004);   // item list
    Put16(alrt.data, 0x5555);  // every stage drawn, item 1 default
    platform::resources::ResourceRecord ditl;
    ditl.type = 'DITL';
    ditl.id = 16004;
    Put16(ditl.data, 1);  // two items
    const std::pair<UInt8, std::string> items[] = {{kButtonDialogItem, "Scan"}, {kStaticTextDialogItem, "Lamp ^0"}};
    for (const auto& [type, text] : items) {
        // Twelve zero bytes stand for the placeholder and an empty rectangle, which this test does
        // not look at.
        ditl.data.resize(ditl.data.size() + 12, 0);
        ditl.data.push_back(type);
        ditl.data.push_back(UInt8(text.size()));
        ditl.data.insert(ditl.data.end(), text.begin(), text.end());
        // "Lamp ^0" has 7 characters and gets a pad byte; "Scan" has 4 and needs none.
        if (text.size() & 1)
            ditl.data.push_back(0);
    }
    image.resources = {alrt, ditl};
    std::vector<UInt8> bytes;
    ASSERT_EQ(platform::resources::SerializeResourceFork(image, bytes), noErr);
    const std::string path = (root.path() / "alerts.rsrc").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const SInt16 ref = OpenResourceFileAtPath(path, 1);
    ASSERT_GT(ref, 0);
    ParamText(reinterpret_cast<ConstStr255Param>("\x07warming"), nullptr, nullptr, nullptr);
    EXPECT_EQ(NoteAlert(16004, nullptr), 1);
    // The file is closed before the checks, so the record must hold its texts without it.
    CloseResFile(ref);

    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].resourceMissing);
    ASSERT_EQ(shown[0].items.size(), 2u);
    EXPECT_EQ(shown[0].items[0], "Scan");
    EXPECT_EQ(shown[0].items[1], "Lamp warming");
    alerts_test::Reset();
}
