// What the final-image tests share: a root with the installed parameter file in the driver's
// folder, the source controller's presence, one reference on the file for the test, messages
// kept off the screen, and bands read back as rows.
#pragma once

#include "ImageTestSupport.h"

#include "framework/engine/CTarvoParam.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "framework/image/FImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace finaltest {

// The scanner's device name: the product code, blank-padded to 16.
inline constexpr char kProduct[] = "QZ-71045K       ";

class FinalTest : public ::testing::Test {
public:
    void SetUp() override
    {
        const auto folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(IPPDEF_STAGED, folder / "Velmora 5710K IPP.dat");
        m_param = std::make_unique<CTarvoParam>();
        ASSERT_NE(CTarvoParam::GetData(), nullptr);
    }
    void TearDown() override { m_param.reset(); }

    // A band of the given pixels.
    static std::unique_ptr<FImage> MakeBand(imagetest::Band& b, UInt32 resolution)
    {
        return std::make_unique<FImage>(b.width, b.height, b.rowBytes, b.type, b.bytes.data(), resolution, resolution);
    }
    // The band's rows, packed.
    static std::vector<UInt8> Rows(const FImage& f)
    {
        const size_t row = f.GetImageype() == kPixelBW ? BitRowBytes(f.GetWidth())
                                                       : size_t(f.GetWidth()) * BytesPerPixel(f.GetImageype());
        std::vector<UInt8> out;
        for (UInt32 y = 0; y < f.GetHeight(); ++y)
            out.insert(out.end(), f.GetImage() + size_t(y) * f.GetRowBytes(), f.GetImage() + size_t(y) * f.GetRowBytes() + row);
        return out;
    }

protected:
    testsupport::TempRoot m_root;
    paramtest::TestController m_controller;
    StDisableErr m_quiet;
    std::unique_ptr<CTarvoParam> m_param;
};

} // namespace finaltest
