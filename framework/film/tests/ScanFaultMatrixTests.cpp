// Device faults at each step of a scan, through our Data Source Manager on the virtual scanner
// (its clock unpaced, small scans): the scanner unplugged, its writes dropped, its bulk
// transfers failing, its motor stuck, its lamps failing, brought on by the scanner's fault plan
// when the device opens, warms up, calibrates, previews the film, runs the final scan or has
// sent it all. Each scan ends within 30 seconds, in a clear error or with a picture that is
// right (as the same scan without the fault); the source is back where a client can set it up
// again, no temporary file is left, the carriage is home once the device still answers, and
// once the fault is gone the next scan works, starting where a scan without the fault does.
#include "FaultScanSupport.h"

#include "sim/FaultPlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace scan_fault_matrix_tests {

using namespace fault_scan;
using sim::FaultKind;
using sim::FaultPhase;

struct Step {
    const char* name;
    Bed bed;
    FaultPhase phase;
    uint32_t scan;  // which scan over the glass or film (the film's first is its preview)
    uint32_t row;   // lines into it
};

const Step kSteps[] = {
    {"Open", Bed::flatbed, FaultPhase::open, 1, 0},
    {"WarmUp", Bed::flatbed, FaultPhase::warmup, 1, 0},
    {"Calibration", Bed::flatbed, FaultPhase::calibration, 1, 0},
    {"FinalScan", Bed::flatbed, FaultPhase::scan, 1, 20},
    {"Transfer", Bed::flatbed, FaultPhase::transfer, 1, 0},
};

// Through the film unit: the film's preview (the first two scans through it) and then the final
// scan, the third.
constexpr uint32_t kFilmFinal = 3;
const Step kFilmPreview{"FilmPreview", Bed::film, FaultPhase::scan, 1, 4};
const Step kFilmFinalScan{"FilmFinalScan", Bed::film, FaultPhase::scan, kFilmFinal, 10};
const Step kFilmTransfer{"FilmTransfer", Bed::film, FaultPhase::transfer, kFilmFinal, 0};

void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

struct Kind {
    const char* name;
    FaultKind kind;
    uint32_t count = 0;        // dropWrites, bulkError: how many (0: all from then on)
    bool answersAfter = false; // the device answers once the fault has come: its carriage goes home
};

const Kind kKinds[] = {
    {"Unplug", FaultKind::unplug},       {"DropWrites", FaultKind::dropWrites},
    {"BulkError", FaultKind::bulkError}, {"StuckMotor", FaultKind::stuckMotor},
    {"LampFailed", FaultKind::lampFailed, 0, true},
};

// Faults that pass, in the middle of the final scan: the device answers again at once.
const Kind kPassingKinds[] = {
    {"OneDroppedWrite", FaultKind::dropWrites, 1, true},
    {"OneBulkError", FaultKind::bulkError, 1, true},
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

using Param = std::tuple<Step, Kind>;

double Tolerance(Bed bed) { return bed == Bed::film ? 6 : 4; }

class ScanFaultMatrix : public ::testing::TestWithParam<Param> {};

TEST_P(ScanFaultMatrix, EndsClearlyInTimeCleansUpAndTheNextScanWorks)
{
    const auto& [step, kind] = GetParam();
    const Reference& reference = ReferenceFor(step.bed);
    ASSERT_EQ(reference.scan.rc, TWRC_XFERDONE);

    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    scantest::Unpace(*scanner);
    sim::FaultPlan plan;
    plan.kind = kind.kind;
    plan.phase = step.phase;
    plan.scan = step.scan;
    plan.row = step.row;
    plan.count = kind.count;
    scanner->setFaultPlan(plan);
    const std::string what = sim::DescribeFaultPlan(plan);

    // When the fault came, as a watcher sees it (a film scan's preview and most of its final
    // scan come before it).
    using Clock = scantest::FullWaitsClock;
    std::atomic<bool> watching{true};
    std::atomic<Clock::rep> firedAt{Clock::now().time_since_epoch().count()};
    std::thread watcher([&] {
        while (watching && !scanner->faultFired()) {
            firedAt = Clock::now().time_since_epoch().count();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    Scan faulted;
    const bool opened = client.Open();
    if (opened) {
        Prepare(client, step.bed);
        faulted = client.TakeImage();
    }
    const auto ended = Clock::now();
    watching = false;
    watcher.join();
    EXPECT_LT(ended - Clock::time_point(Clock::duration(firedAt.load())), std::chrono::seconds(30)) << what;
    EXPECT_TRUE(scanner->faultFired()) << what << ": the fault never came";
    EXPECT_FALSE(faulted.neverEnded) << what;
    if (!opened) {
        // The manager's condition for the open: the device is the matter.
        EXPECT_EQ(client.m_openCondition, TWCC_CHECKDEVICEONLINE) << what << ": open failed";
    } else if (faulted.rc == TWRC_XFERDONE) {
        EXPECT_TRUE(PictureIsRight(faulted, reference.scan, Tolerance(step.bed))) << what << ": a completed scan";
    } else {
        EXPECT_EQ(faulted.rc, TWRC_FAILURE) << what;
        EXPECT_TRUE(ClearCondition(faulted.condition)) << what << ": condition " << faulted.condition;
        // Only the enable may fail with the source's own report; a transfer tells the device.
        if (faulted.enableRc == TWRC_SUCCESS) {
            EXPECT_EQ(faulted.condition, TWCC_CHECKDEVICEONLINE) << what;
        }
    }
    // Back in state 4: the client sets the source up again.
    if (opened) {
        EXPECT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS) << what;
    }
    EXPECT_TRUE(client.TemporaryFiles().empty()) << what;
    // A device that still answers has its carriage home again, not at the far end until the
    // next use.
    if (kind.answersAfter) {
        const scantest::Carriage carriage = scantest::CarriageAtRest(*scanner, std::chrono::seconds(5));
        EXPECT_FALSE(carriage.moving) << what;
        EXPECT_TRUE(carriage.home) << what;
    }

    scanner->clearFaults();
    if (!opened) {
        ASSERT_TRUE(client.Open()) << what << ": condition " << client.m_openCondition;
    }
    Prepare(client, step.bed);
    double startInch = -2;
    const auto nextStarted = scantest::FullWaitsClock::now();
    const Scan next = TakeWatched(client, *scanner, startInch);
    // A sound scan takes its time (a film scan previews the film first): the next one is held to
    // a sound one's.
    EXPECT_LT(scantest::FullWaitsClock::now() - nextStarted, std::chrono::seconds(30) + 2 * reference.took) << what;
    ASSERT_EQ(next.rc, TWRC_XFERDONE) << what << ": the next scan, condition " << next.condition;
    EXPECT_TRUE(PictureIsRight(next, reference.scan, Tolerance(step.bed))) << what << ": the next scan";
    EXPECT_DOUBLE_EQ(startInch, reference.startInch) << what << ": the next scan starts where one without the fault does";
    const scantest::Carriage after = scantest::CarriageAtRest(*scanner);
    EXPECT_TRUE(after.home) << what;
    EXPECT_TRUE(client.TemporaryFiles().empty()) << what;
}

std::string CaseName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Steps, ScanFaultMatrix, ::testing::Combine(::testing::ValuesIn(kSteps), ::testing::ValuesIn(kKinds)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Passing, ScanFaultMatrix,
                         ::testing::Combine(::testing::Values(kSteps[3]), ::testing::ValuesIn(kPassingKinds)), CaseName);
// A film scan takes several times a flatbed one (the film's preview, the film's model): each
// kind once over the film's steps, and the lamp also in the final scan, whose negative's
// table turns the dark bright.
INSTANTIATE_TEST_SUITE_P(Film, ScanFaultMatrix,
                         ::testing::Values(Param{kFilmPreview, kKinds[0]}, Param{kFilmPreview, kKinds[4]},
                                           Param{kFilmFinalScan, kKinds[1]}, Param{kFilmFinalScan, kKinds[3]},
                                           Param{kFilmFinalScan, kKinds[4]},
                                           Param{kFilmTransfer, kKinds[2]}, Param{kFilmFinalScan, kPassingKinds[1]}),
                         CaseName);

}  // namespace scan_fault_matrix_tests
