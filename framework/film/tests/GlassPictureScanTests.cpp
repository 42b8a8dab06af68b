// A picture of one's own on the virtual scanner's glass comes back as itself: scanned at
// 150 dpi it matches the picture reduced to 150 dpi, after each channel of both is equalised
// (so the driver's tone curve does not count), with a normalised cross-correlation of at least
// 0.95 in every channel: the geometry, the channel order and the detail are the picture's.
// The picture is put on the glass through the root's virtual-device settings, so this program
// has its own process.
#include "ScanClient.h"
#include "testsupport/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using scantest::Client;
using scantest::Scan;

constexpr int kPictureDpi = 300;
constexpr int kWidth = 900, kHeight = 600;  // 3 x 2 inches
constexpr int kScanDpi = 150;

// Each channel its own pattern, so a swapped channel or a turned image cannot pass.
std::vector<UInt8> MakePicture()
{
    std::vector<UInt8> rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double u = double(x) / kPictureDpi, v = double(y) / kPictureDpi;
            const double r = 0.5 + 0.4 * std::sin(2 * M_PI * u / 0.9);
            const double g = 0.5 + 0.4 * std::sin(2 * M_PI * v / 0.7 + 0.5);
            const double d = std::hypot(u - 1.9, v - 1.1);
            const double b = 0.5 + 0.4 * std::cos(2 * M_PI * d / 0.8);
            UInt8* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = UInt8(std::lround(255 * r));
            p[1] = UInt8(std::lround(255 * g));
            p[2] = UInt8(std::lround(255 * b));
        }
    return rgb;
}

// The picture reduced by 2 (2 x 2 means), one channel.
std::vector<double> Reduced(const std::vector<UInt8>& rgb, int channel)
{
    std::vector<double> out(size_t(kWidth / 2) * (kHeight / 2));
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) {
            double sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += rgb[(size_t(2 * y + dy) * kWidth + 2 * x + dx) * 3 + channel];
            out[size_t(y) * (kWidth / 2) + x] = sum / 4;
        }
    return out;
}

// Histogram equalisation: each value becomes its rank among all values, 0 to 1.
std::vector<double> Equalised(const std::vector<double>& values)
{
    std::vector<size_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> out(values.size());
    for (size_t rank = 0; rank < order.size(); ++rank)
        out[order[rank]] = double(rank) / double(order.size());
    return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
        ma += a[i], mb += b[i];
    ma /= double(a.size());
    mb /= double(b.size());
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

TEST(GlassPictureScan, APictureOnTheGlassComesBackAsItself)
{
    Client client;
    const auto picture = MakePicture();
    const auto pngPath = client.root().path() / "picture.png";
    ASSERT_TRUE(testsupport::WritePng(pngPath.string(), kWidth, kHeight, 3, picture));
    std::ofstream plist(client.root().root() / "Library/Preferences/com.velmora.VirtualUSB.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Devices</key><array><dict>"
          << "<key>Model</key><string>Velmora 5710K</string><key>FilmAdapter</key><true/>"
          << "<key>GlassImage</key><string>" << pngPath.string() << "</string>"
          << "<key>GlassImageDpi</key><integer>" << kPictureDpi << "</integer></dict></array></dict></plist>\n";
    plist.close();

    ASSERT_TRUE(client.Open());
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, kScanDpi), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, kScanDpi), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0, 0, 3, 2), TWRC_SUCCESS);
    const Scan scan = client.TakeImage();
    ASSERT_EQ(scan.rc, TWRC_XFERDONE) << scan.condition;
    ASSERT_EQ(scan.info.ImageWidth, kWidth / 2);
    ASSERT_EQ(scan.info.ImageLength, kHeight / 2);
    testsupport::WritePng((std::filesystem::path(TEST_OUTPUT_DIR) / "glass-picture-150dpi.png").string(),
                          UInt32(scan.info.ImageWidth), UInt32(scan.info.ImageLength), 3, scan.pixels);
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<double> scanned(size_t(kWidth / 2) * (kHeight / 2));
        for (int y = 0; y < kHeight / 2; ++y)
            for (int x = 0; x < kWidth / 2; ++x)
                scanned[size_t(y) * (kWidth / 2) + x] = scan.At(UInt32(x), UInt32(y), channel);
        const double ncc = Correlation(Equalised(scanned), Equalised(Reduced(picture, channel)));
        EXPECT_GE(ncc, 0.95) << "channel " << channel;
    }
}

} // namespace
