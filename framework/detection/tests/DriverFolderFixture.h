// The driver's Preferences folder of the first model in a temporary root, for the readers that
// are handed their parameter file as an FSSpec.
#pragma once

#include "platform/files/PosixBridge.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace caps::test {

class DriverFolderFixture : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(Folder()); }

    std::filesystem::path Folder() const { return m_root.root() / "Library/Preferences/Velmora 5710K"; }
    // The file's spec, whether it exists or not.
    FSSpec Spec(const char* name)
    {
        FSSpec spec{};
        const OSErr err = platform::files::SpecFromPath((Folder() / name).string(), spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }

    testsupport::TempRoot m_root;
};

} // namespace caps::test
