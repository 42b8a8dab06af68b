// The unsharp-mask block of the built parameter file: every request the final-image pipeline
// and the preview make finds a row that loads, and the rows sharpen a soft photograph's edges
// while flat areas get no halo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "framework/filters/unsharp/AusmData.h"
#include "framework/filters/unsharp/tests/AusmTestSupport.h"

using namespace ausm;
using namespace ausmtest;

namespace {

std::vector<uint8_t> Installed()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

constexpr uint16_t kDocumentTypes[] = {0x0000, 0x0080, 0x00C0, 0x1000, 0x1001, 0x2000,
                                       0x3000, 0x3001, 0xF000};
constexpr uint32_t kResolutions[] = {1, 25, 50, 75, 100, 150, 200, 201, 300, 400, 401, 600, 800,
                                     1200, 1201, 1600, 2400, 2401, 3200, 4800, 6400, 12800};

} // namespace

TEST(AusmInstalledFile, EveryRequestOfBothCallersFindsARow)
{
    std::vector<uint8_t> file = Installed();
    ASSERT_FALSE(file.empty());
    std::vector<tagAUSM_PARAM> requests;
    for (uint16_t doc : kDocumentTypes) {
        // Final image: film flag, usmMode 0, film type, the scan's flag, selector 1.
        for (uint8_t film : {0, 1})
            for (uint8_t type : {0, 1})
                for (uint16_t rms : {0, 1})
                    requests.push_back(Request(film, 0, type, doc, rms));
        // Preview: any class, usmMode 0, 1 or 2, rmsFlag 0.
        for (uint8_t film : {0, 1})
            for (uint8_t mode : {0, 1, 2})
                for (uint8_t negative : {0, 1})
                    requests.push_back(Request(film, mode, negative, doc, 0));
    }
    auto record = std::make_unique<tagSEEP_AUSM_DATA>();
    for (const tagAUSM_PARAM& r : requests)
        for (uint32_t res : kResolutions) {
            tagAUSM_PARAM p = r;
            tagAUSM_IMAGE_INFO info = Info(100, 100, 3, 8, res);
            SCOPED_TRACE(testing::Message() << "source " << int(p.sourceKind) << " mode " << int(p.usmMode)
                                            << " sub " << int(p.filmSubKind) << " doc " << p.documentType
                                            << " rms " << p.rmsFlag << " res " << res);
            ASSERT_EQ(AusmParamAccess(record.get(), &info, &p, const_cast<char*>(kProduct), file.data(),
                                      file.size(), 1), 0);
            EXPECT_EQ(record->ausm.onFlag, p.sourceKind == 1 && p.usmMode == 1 ? 0u : 1u);
            EXPECT_EQ(record->seep.onFlag, p.sourceKind == 1 ? 1u : 0u);
            ASSERT_EQ(AusmInit(file.data(), file.size(), const_cast<char*>(kProduct), &p, &info, &info), 0);
            ASSERT_EQ(AusmEnd(), 0);
        }
    // Larger limits follow smaller ones: the radius never shrinks as the resolution grows.
    double last = 0;
    for (uint32_t res : kResolutions) {
        tagAUSM_PARAM p = Request();
        tagAUSM_IMAGE_INFO info = Info(100, 100, 3, 8, res);
        ASSERT_EQ(AusmParamAccess(record.get(), &info, &p, const_cast<char*>(kProduct), file.data(), file.size(), 1), 0);
        EXPECT_GE(record->ausm.radius, last);
        last = record->ausm.radius;
    }
}

TEST(AusmInstalledFile, SoftEdgesGetSteeperFlatAreasGetNoHalo)
{
    const std::vector<uint8_t> file = Installed();
    for (uint8_t film : {0, 1}) {
        // A lens-blurred step (a Gaussian of two pixels) between two grainy flat areas.
        const tagAUSM_IMAGE_INFO info = Info(120, 40, 3, 8, film ? 1200 : 600);
        Image in(info);
        uint32_t s = 7;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 120; ++x) {
                const double t = 0.5 * (1 + std::erf((double(x) - 60) / (2 * std::sqrt(2.0))));
                for (int c = 0; c < 3; ++c) {
                    s = s * 1103515245u + 12345u;
                    const int noise = int((s >> 16) % 5) - 2;
                    in.Set(x, y, c, uint32_t(60 + 130 * t + noise));
                }
            }
        Image out(info);
        ASSERT_EQ(RunJob(file, Request(film, 0, 0, 0x3000), in, &out, 8), 0);
        // The steepest rise of the mean profile across the edge.
        auto steepest = [](const Image& img) {
            double best = 0, last = 0;
            for (uint32_t x = 0; x < 120; ++x) {
                double mean = 0;
                for (uint32_t y = 0; y < 40; ++y)
                    for (int c = 0; c < 3; ++c)
                        mean += img.Get(x, y, c) / 120.0;
                if (x)
                    best = std::max(best, mean - last);
                last = mean;
            }
            return best;
        };
        EXPECT_GT(steepest(out), 1.15 * steepest(in)) << "film " << int(film);
        // Away from the edge the flat areas keep their level: no dark or light fringe.
        for (uint32_t x : {5u, 20u, 40u, 75u, 100u, 115u}) {
            double before = 0, after = 0;
            for (uint32_t y = 0; y < 40; ++y)
                for (int c = 0; c < 3; ++c) {
                    before += in.Get(x, y, c);
                    after += out.Get(x, y, c);
                }
            EXPECT_NEAR(after / 120, before / 120, 1.0) << "film " << int(film) << " column " << x;
        }
    }
}
