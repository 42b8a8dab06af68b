// Which names are the monitor application: the ending, with at least one character before it.
#include "tools/loginitem/MonitorAppName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PascalName {
    explicit PascalName(const std::string& text)
    {
        bytes[0] = static_cast<unsigned char>(text.size());
        text.copy(reinterpret_cast<char*>(bytes + 1), text.size());
    }
    unsigned char bytes[256]{};
};

TEST(MonitorAppName, FitsOnlyNamesThatEndWithIt)
{
    struct Case {
        std::string name;
        bool fits;
    };
    const Case cases[] = {
        {"_Quillorantine.app", false},         // the ending alone
        {"A_Quillorantine.app", true},         // one character in front
        {"Velmora_Quillorantine.app", true},
        {"X_Quillorantine.app.bak", false},    // something after the ending
        {"a_bQuillorantine.app", false},       // its letters spread out are another name
        {"_Quillorantine.app_Quillorantine.app", true},
        {"A_quillorantine.app", false},        // case counts
        {"AQuillorantine.app", false},
        {"A_Quillorantine.ap", false},
        {"", false},
        {std::string(45, 'x') + "_Quillorantine.app", true},  // the longest name a folder holds
    };
    for (const Case& c : cases)
        EXPECT_EQ(loginitem::FitsMonitorAppName(PascalName(c.name).bytes), c.fits) << c.name;
    EXPECT_FALSE(loginitem::FitsMonitorAppName(nullptr));
    EXPECT_EQ(loginitem::kMonitorAppNameEnding[0], 18);
}

} // namespace
