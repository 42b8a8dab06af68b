// The source of the multi-photo parameter file: the shipped source builds, and every mistake a
// source can make is refused with its line.
#include "framework/detection/MultiPhotoParameterFile.h"
#include "tools/multiphotobuild/MultiPhotoSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// MULTIPHOTO_SOURCE is not set in the code, so the build has to define it as a path. Binary mode
// keeps the line ends as they are on disk. A file that cannot be opened gives an empty string here
// and no failure of its own.
std::string ShippedSource()
{
    std::ifstream in(MULTIPHOTO_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every key once, with a usable value.
std::string Complete()
{
    std::string text;
    for (const caps::McKey& key : caps::MultiPhotoKeys()) {
        const std::string name = key.name;
        // "1" reads both as a whole number and as a real one, so it suits either kind of field.
        // The three named keys need other values to meet the search rules: a basis of at least 1
        // and angles on both sides of 90.
        const char* value = name == "BasisResolution" ? "50" : name == "MinAngle" ? "80" : name == "MaxAngle" ? "100" : "1";
        text += name + " = " + value + "\n";
    }
    return text;
}

TEST(MultiPhotoBuild, TheShippedSourceBuildsTheInstalledFile)
{
    std::string output, error;
    ASSERT_TRUE(multiphotobuild::TranslateSource(ShippedSource(), output, error)) << error;
    std::ifstream in(MULTIPHOTO_FILE, std::ios::binary);
    std::ostringstream installed;
    installed << in.rdbuf();
    // The comparison is byte for byte, so a change to the source fails here until the installed
    // file is rebuilt from it.
    EXPECT_EQ(output, installed.str());
    // The reasons stay as comment lines; values carry no comment after them.
    EXPECT_NE(output.find("\n# "), std::string::npos);
    // The line end straight after 150 is what shows that no comment followed the value.
    EXPECT_NE(output.find("\nNoiseS = 150\n"), std::string::npos);
}

TEST(MultiPhotoBuild, CommentsAfterValuesAreDropped)
{
    std::string source = Complete(), output, error;
    // The count 11 is the length of the searched text with its line end. The new line carries a
    // comment, while the next replacement leaves out the spaces around '=', which the output must
    // put back.
    source.replace(source.find("NoiseS = 1\n"), 11, "NoiseS = 150   # dust\n");
    source.replace(source.find("Debug_flag = 1"), 14, "Debug_flag=0");
    ASSERT_TRUE(multiphotobuild::TranslateSource(source, output, error)) << error;
    EXPECT_NE(output.find("NoiseS = 150\n"), std::string::npos);
    EXPECT_NE(output.find("Debug_flag = 0\n"), std::string::npos);
}

TEST(MultiPhotoBuild, MistakesAreRefusedWithTheirLine)
{
    struct Case {
        std::string source;
        const char* error;
    };
    const std::string complete = Complete();
    const Case cases[] = {
        {"Noise = 1\n" + complete, "line 1: \"Noise\" is not a key"},
        {complete + "NoiseS = 2\n", "line 28: \"NoiseS\" is given twice"},
        {"NoiseS 150\n", "line 1: \"NoiseS 150\" is not \"Key = value\""},
        {"NoiseS = 1.5\n", "line 1: \"1.5\" is not a whole number"},
        {"NoiseS = 99999999999\n", "line 1: \"99999999999\" is not a whole number"},
        {"MinAngle = eighty\n", "line 1: \"eighty\" is not a number"},
        {"NoiseS = \n", "line 1: \"\" is not a whole number"},
        {"# nothing\n", "\"Debug_flag\" is missing"},
    };
    for (const Case& c : cases) {
        std::string output, error;
        EXPECT_FALSE(multiphotobuild::TranslateSource(c.source, output, error)) << c.source;
        // Only the start of the message is compared, so more text may follow it.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
    }
    std::string output, error;
    std::string noBasis = complete;
    noBasis.replace(noBasis.find("BasisResolution = 50"), 20, "BasisResolution = 0");
    EXPECT_FALSE(multiphotobuild::TranslateSource(noBasis, output, error));
    EXPECT_EQ(error, "BasisResolution must be at least 1");
    std::string narrow = complete;
    // 89 is still above the MinAngle of 80, so only the rule about 90 can refuse it.
    narrow.replace(narrow.find("MaxAngle = 100"), 14, "MaxAngle = 89");
    EXPECT_FALSE(multiphotobuild::TranslateSource(narrow, output, error));
}

} // namespace
