// Reading parameter texts in the tests: a record with the keys it has seen, the installed file
// as the build made it, and a text read through the driver's reader.
#pragma once

#include "framework/detection/CapsParameterFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace caps::test {

struct ParameterRecord {
    std::unique_ptr<CapsParameter> record = std::make_unique<CapsParameter>();
    std::unique_ptr<CapsKeysSeen> seen = std::make_unique<CapsKeysSeen>();

    CapsReadReport Read(const std::string& text)
    {
        std::FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        if (!file)
            return {};
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        CapsReadReport report = ReadCapsParameterFile(file, *record, *seen);
        std::fclose(file);
        return report;
    }
};

inline std::string InstalledText()
{
    std::ifstream in(FRAMES_FILE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A record that has read the installed file.
inline ParameterRecord InstalledRecord()
{
    ParameterRecord p;
    const CapsReadReport report = p.Read(InstalledText());
    EXPECT_EQ(report.status, CapsReadStatus::ok) << report.line << ": " << report.reason;
    return p;
}

} // namespace caps::test
