// What the image-object tests share: a root with the installed parameter file, the source
// controller's presence, the scan flows, the default tables and the image cache set up in the
// user's driver folder, and small helpers to fill and read images.
#pragma once

#include "ImageTestSupport.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "platform/files/PosixBridge.h"
#include "platform/powerplant/LGWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace objecttest {

inline constexpr char kProduct[] = "QZ-71045K       ";

class ImageObjectTest : public ::testing::Test {
public:
    void SetUp() override
    {
        const auto folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(IPPDEF_STAGED, folder / "Velmora 5710K IPP.dat");
        ASSERT_EQ(UImage::Initialize(), noErr);
        m_flows = std::make_unique<CScanFlow>();
        SInt16 volume = 0;
        SInt32 dirID = 0;
        ASSERT_EQ(kFindPrefDriverFolder(&volume, &dirID, false), noErr);
        m_driverVolume = volume;
        m_driverFolder = dirID;
        CImage::InitializeImageCache(volume, dirID);
        CImage::SetDeviceName(kProduct);
        CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20);
    }
    void TearDown() override
    {
        CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20);
        CImage::ReleaseImageCache();
        m_flows.reset();
        UImage::Terminate();
    }

    // The private cache folder as a path.
    std::filesystem::path CacheFolder() const
    {
        FSSpec spec{};
        spec.vRefNum = CImage::GetCacheVRefNum();
        spec.parID = SInt32(CImage::GetCacheParID());
        spec.name[0] = 1;
        spec.name[1] = 'x';
        std::string path;
        platform::files::PathFromSpec(spec, path);
        return std::filesystem::path(path).parent_path();
    }
    static std::filesystem::path CacheFile(const CImage& image)
    {
        std::string path;
        platform::files::PathFromSpec(image.GetCacheFile(), path);
        return path;
    }
    // The names of the cache files in the cache folder.
    std::vector<std::string> CacheFiles() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(CacheFolder(), ec))
            if (entry.path().filename().string().rfind("~LVI_", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // An image of the given geometry whose raw data is f(x, y, c).
    template <class F>
    static std::unique_ptr<CImage> MakeImage(SInt16 width, SInt16 height, long bits, long samples, F f,
                                             long rotation = 0, EImageClass cls = kImageReflective)
    {
        auto image = std::make_unique<CImage>(Rect{0, 0, height, width}, 300, bits, samples, rotation, cls, 0);
        image->ConvertColor(samples == 3 ? (bits == 16 ? kColorModeColor48 : kColorModeColor24)
                                         : (bits == 16 ? kColorModeGray16 : kColorModeGray8),
                            false);
        imagetest::Band band(samples == 3 ? (bits == 16 ? kPixelRGB48 : kPixelRGB24)
                                          : (bits == 16 ? kPixelGray16 : kPixelGray8),
                             UInt32(width), UInt32(height));
        band.Fill(f);
        image->SetRawData(0, height, band.bytes.data());
        return image;
    }

    // The offscreen pixel at (column, row) as {R, G, B}.
    static std::array<UInt8, 3> Offscreen(const CImage& image, UInt32 col, UInt32 row)
    {
        PixMapHandle pm = image.GetImage()->GetPixMap();
        const UInt32 rowBytes = UInt32(GetPixRowBytes(pm)) & 0x3FFF;
        const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + size_t(row) * rowBytes + col * 4;
        return {p[1], p[2], p[3]};
    }
    static std::pair<UInt32, UInt32> OffscreenSize(const CImage& image)
    {
        Rect r;
        image.GetImage()->GetBounds(r);
        return {UInt32(r.right - r.left), UInt32(r.bottom - r.top)};
    }

protected:
    testsupport::TempRoot m_root;
    paramtest::TestController m_controller;
    StDisableErr m_quiet;
    std::unique_ptr<CScanFlow> m_flows;
    SInt16 m_driverVolume = 0;
    SInt32 m_driverFolder = 0;
};

// A scan-flow row of its own (the shared table is never changed by a test).
inline SScanFlow Flow(int32_t degamma, int32_t masking, int32_t gamma, int32_t toGray, int32_t bw)
{
    SScanFlow row{};
    row.monitorCurve = degamma;
    row.softMasking = masking;
    row.gammaStage = gamma;
    row.colorToGray = toGray;
    row.grayToBinary = bw;
    return row;
}

} // namespace objecttest
