// What the fault scans share: where a scan is, its small setup, the picture a scan without a
// fault gives (one per bed and program, made once) and the judgement of a faulted scan's
// picture and condition against it.
#pragma once

#include "ScanClient.h"
#include "VirtualScannerProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

namespace fault_scan {

using scantest::Client;
using scantest::Scan;

// Where the scan is: on the glass; through the film unit as a colour negative, whose preview of
// the film (for its gradation) comes before the final scan.
enum class Bed { flatbed, film };

// A small colour scan: the chart's grey steps on the flatbed (2 x 1 inches at 75 dpi), a part
// of the first frame through the film unit.
inline void Prepare(Client& client, Bed bed)
{
    constexpr TW_UINT16 kCapAutoDetect = 0x841C;  // 0: no look at the glass for photos or film
    constexpr TW_UINT16 kCapFilmMode = 0x841A;    // 0: colour negative
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(kCapAutoDetect, TWTY_UINT32, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_LIGHTPATH, TWTY_UINT16, bed == Bed::film ? TWLP_TRANSMISSIVE : TWLP_REFLECTIVE),
              TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, bed == Bed::film ? 300 : 75), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, bed == Bed::film ? 300 : 75), TWRC_SUCCESS);
    if (bed == Bed::film) {
        ASSERT_EQ(client.SetOne(kCapFilmMode, TWTY_UINT16, 0), TWRC_SUCCESS);
        ASSERT_EQ(client.SetArea(0.3f, 0.5f, 0.8f, 0.9f), TWRC_SUCCESS);
    } else
        ASSERT_EQ(client.SetArea(0.2f, 0.5f, 2.2f, 1.5f), TWRC_SUCCESS);
}

// What a scan without a fault gives, and where its lines begin.
struct Reference {
    Scan scan;
    double startInch = -1;
    std::chrono::steady_clock::duration took{};  // from the enable to the last row, the waits at full length
};

inline Scan TakeWatched(Client& client, sim::VirtualScanner& scanner, double& startInch)
{
    return client.TakeImage(0, [&](Scan&, int call) {
        if (call == 0)
            startInch = scantest::ScanStartInch(scanner);
        return false;
    });
}

inline const Reference& ReferenceFor(Bed bed)
{
    static std::map<Bed, Reference> made;
    auto found = made.find(bed);
    if (found != made.end())
        return found->second;
    Reference reference;
    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    EXPECT_TRUE(scanner);
    if (scanner) {
        scantest::Unpace(*scanner);
        EXPECT_TRUE(client.Open()) << client.m_openCondition;
        Prepare(client, bed);
        const auto started = scantest::FullWaitsClock::now();
        reference.scan = TakeWatched(client, *scanner, reference.startInch);
        reference.took = scantest::FullWaitsClock::now() - started;
        EXPECT_EQ(reference.scan.rc, TWRC_XFERDONE) << "the scan without a fault: " << reference.scan.condition;
    }
    return made.emplace(bed, std::move(reference)).first->second;
}

// The picture is the reference's, within the little a scan differs from the next: the same
// size, every row's mean near the reference row's (a lamp gone out darkens rows; lost lines shift
// them). A film negative's gradation, measured over the frame each time, stretches a scan's
// little differences: `mean` allows it more on average.
inline ::testing::AssertionResult PictureIsRight(const Scan& scan, const Scan& reference, double mean = 4)
{
    if (scan.info.ImageWidth != reference.info.ImageWidth || scan.info.ImageLength != reference.info.ImageLength ||
        scan.rowBytes != reference.rowBytes)
        return ::testing::AssertionFailure() << "size " << scan.info.ImageWidth << " x " << scan.info.ImageLength
                                             << ", the reference's " << reference.info.ImageWidth << " x "
                                             << reference.info.ImageLength;
    double total = 0;
    for (UInt32 y = 0; y < UInt32(scan.info.ImageLength); ++y) {
        double difference = 0, mean = 0, referenceMean = 0;
        for (UInt32 i = 0; i < scan.rowBytes; ++i) {
            difference += std::abs(int(scan.Row(y)[i]) - int(reference.Row(y)[i]));
            mean += scan.Row(y)[i];
            referenceMean += reference.Row(y)[i];
        }
        difference /= scan.rowBytes;
        if (difference > 16)
            return ::testing::AssertionFailure() << "row " << y << " differs by " << difference << " on average (its mean "
                                                 << mean / scan.rowBytes << ", the reference's "
                                                 << referenceMean / scan.rowBytes << ")";
        total += difference;
    }
    if (total / scan.info.ImageLength > mean)
        return ::testing::AssertionFailure() << "the picture differs by " << total / scan.info.ImageLength;
    return ::testing::AssertionSuccess();
}

// The conditions a failed scan reports: the device is the matter (a source that failed at its
// enable, after telling the user why, says so with TWCC_OPERATIONERROR).
inline bool ClearCondition(TW_UINT16 condition) { return condition == TWCC_CHECKDEVICEONLINE || condition == TWCC_OPERATIONERROR; }

}  // namespace fault_scan
