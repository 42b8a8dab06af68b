// What a block-selection test needs of the driver around it: the framework's resources (for the
// names of the settings files), an open source (for the driver's folder) and the binarisation
// file in that folder of a root of the test's own.
#pragma once

#include "framework/detection/CBlockSelection.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "testsupport/DocumentPages.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace blocktest {

class BlockSelectionTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBinarizeFile(); }

    std::filesystem::path DriverFolder() const { return m_root.root() / "Library/Preferences/Velmora 5710K"; }
    std::filesystem::path BinarizeFile() const { return DriverFolder() / "Velmora Binarize.txt"; }

    // The file the build installs.
    void InstallBinarizeFile()
    {
        std::filesystem::create_directories(DriverFolder());
        std::filesystem::copy_file(BINARIZE_FILE, BinarizeFile(), std::filesystem::copy_options::overwrite_existing);
    }
    // A file of these nine values.
    void WriteBinarizeFile(std::initializer_list<int> values)
    {
        std::filesystem::create_directories(DriverFolder());
        std::ofstream file(BinarizeFile(), std::ios::binary | std::ios::trunc);
        for (int v : values)
            file << v << '\r';
    }

    static SBlockSelectionParam Request(EColorMode mode, int width, int height, const void* data,
                                        uint16_t bytesPerSample = 1, int resolution = 75)
    {
        SBlockSelectionParam p{};
        p.colorMode = mode;
        p.resolution = uint32_t(resolution);
        p.width = uint32_t(width);
        p.height = uint32_t(height);
        p.data = data;
        p.bytesPerSample = bytesPerSample;
        p.threshold = 128;
        return p;
    }
    static SBlockSelectionParam Request(const testpages::Page& page)
    {
        return Request(kColorModeColor24, page.width, page.height, page.rgb.data(), 1, page.resolution);
    }

    testsupport::TempRoot m_root;
    paramtest::TestController m_controller;
};

} // namespace blocktest
