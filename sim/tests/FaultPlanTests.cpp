// The fault plan set from outside (the configuration's `Fault` entry, VELMORA_VIRTUAL_FAULT):
// its text, the steps its trigger follows and the counts after them, and the fault it brings
// on at the scanner's face.
#include "sim/FaultPlan.h"
#include "sim/tests/EngineSetup.h"

#include <gtest/gtest.h>

using simtest::EngineRig;
using simtest::ScanSetup;

namespace {

TEST(FaultPlanText, FieldsAnyCaseAndRefusals)
{
    sim::FaultPlan plan;
    std::string error;
    ASSERT_TRUE(sim::ParseFaultPlan("kind=STUCKMOTOR; Phase=Transfer after=7,Row=3 Scan=2,count=4", plan, error)) << error;
    EXPECT_EQ(plan.kind, sim::FaultKind::stuckMotor);
    EXPECT_EQ(plan.phase, sim::FaultPhase::transfer);
    EXPECT_EQ(plan.after, 7u);
    EXPECT_EQ(plan.row, 3u);
    EXPECT_EQ(plan.scan, 2u);
    EXPECT_EQ(plan.count, 4u);
    // The description reads back as the same plan.
    EXPECT_EQ(sim::DescribeFaultPlan(plan), "Kind=stuckMotor,Phase=transfer,Scan=2,After=7,Row=3,Count=4");
    sim::FaultPlan again;
    ASSERT_TRUE(sim::ParseFaultPlan(sim::DescribeFaultPlan(plan), again, error));
    EXPECT_EQ(sim::DescribeFaultPlan(again), sim::DescribeFaultPlan(plan));

    struct Bad {
        const char* text;
        const char* reason;
    };
    for (const Bad& b : {Bad{"", "no Kind"}, Bad{"Phase=open", "no Kind"}, Bad{"Kind=melt", "kind \"melt\""},
                         Bad{"Kind=unplug,Phase=later", "phase \"later\""}, Bad{"Kind=unplug,After=-1", "After"},
                         Bad{"Kind=unplug,Row=4294967296", "Row"}, Bad{"Kind=unplug,Scan=0", "Scan"},
                         Bad{"Kind=unplug,After=3x", "After"}, Bad{"Kind=unplug,When=now", "field \"When\""},
                         Bad{"Kind", "no value"}}) {
        sim::FaultPlan kept;
        kept.after = 99;
        EXPECT_FALSE(sim::ParseFaultPlan(b.text, kept, error)) << b.text;
        EXPECT_NE(error.find(b.reason), std::string::npos) << b.text << ": " << error;
        EXPECT_EQ(kept.after, 99u) << b.text;  // a refused text leaves the plan alone
    }
}

// A host's use of the device as the trigger sees it: opening, the warm-up's standing scan, a
// calibration scan off the glass, a scan over the glass whose lines all come; each plan's fault
// is due at one request (numbered from 1), or never.
TEST(FaultTrigger, EachStepStartsItsCountsOfRequestsAndLines)
{
    using P = sim::FaultPhase;
    struct Case {
        P phase;
        uint32_t after, row, scan;
        int firesAt;  // 0: never
    };
    const Case cases[] = {
        {P::none, 0, 0, 1, 1},         {P::none, 4, 0, 1, 5},        {P::none, 0, 4, 1, 6},
        {P::open, 0, 0, 1, 1},         {P::open, 2, 0, 1, 3},        {P::warmup, 0, 0, 1, 4},
        {P::warmup, 0, 2, 1, 6},       {P::calibration, 0, 0, 1, 7}, {P::calibration, 0, 8, 1, 8},
        {P::scan, 0, 0, 1, 9},         {P::scan, 0, 3, 1, 10},       {P::scan, 2, 0, 1, 11},
        {P::transfer, 0, 0, 1, 11},    {P::transfer, 1, 0, 1, 12},   {P::scan, 0, 0, 2, 0},
        {P::transfer, 0, 0, 2, 0},     {P::transfer, 3, 0, 1, 0},
    };
    const sim::ScanWindow standing{true, 300, 100, 5000, 4};
    const sim::ScanWindow calibration{false, 1200, 400, 5000, 8};
    const sim::ScanWindow glass{false, 300, 100, 9000, 6};
    for (const Case& c : cases) {
        sim::FaultPlan plan;
        plan.phase = c.phase;
        plan.after = c.after;
        plan.row = c.row;
        plan.scan = c.scan;
        sim::FaultTrigger trigger(plan);
        int request = 0, fired = 0;
        auto ask = [&](int n) {
            for (int i = 0; i < n; ++i) {
                ++request;
                if (trigger.request() && !fired)
                    fired = request;
            }
        };
        trigger.configured();
        ask(3);
        trigger.scanStarted(standing);
        trigger.scanPlaced(false);
        ask(2);
        trigger.linesSent(4);
        ask(1);
        trigger.scanStarted(calibration);
        trigger.scanPlaced(false);
        ask(1);
        trigger.linesSent(8);
        ask(1);
        trigger.scanStarted(glass);
        trigger.scanPlaced(true);
        ask(1);
        trigger.linesSent(3);
        ask(1);
        trigger.linesSent(3);  // the last of the scan's lines: the transfer begins
        ask(2);
        EXPECT_EQ(fired, c.firesAt) << int(c.phase) << " after " << c.after << " row " << c.row << " scan " << c.scan;
        EXPECT_EQ(trigger.fired(), c.firesAt != 0);
    }
}

// At the scanner: a plan brings its fault on once, and clearing takes every fault off.
TEST(FaultPlanOnTheScanner, UnplugAfterOpeningThenClear)
{
    EngineRig rig;
    sim::FaultPlan plan;
    std::string error;
    ASSERT_TRUE(sim::ParseFaultPlan("Kind=unplug,Phase=open,After=1", plan, error));
    rig.scanner.setFaultPlan(plan);
    simtest::configure(rig.scanner);
    uint8_t value = 0;
    EXPECT_EQ(rig.r.in(0x8E, value, 0x00), sim::UsbResult::ok);
    EXPECT_FALSE(rig.scanner.faultFired());
    EXPECT_EQ(rig.r.in(0x8E, value, 0x00), sim::UsbResult::noDevice);
    EXPECT_TRUE(rig.scanner.faultFired());
    rig.scanner.clearFaults();
    simtest::configure(rig.scanner);
    EXPECT_EQ(rig.r.in(0x8E, value, 0x00), sim::UsbResult::ok);
    EXPECT_FALSE(rig.scanner.faultFired());
}

// A scan over the glass: the fault comes after its rows (data stall), or when its last line
// has gone (one bulk error), and the scan's own reads before it are whole.
TEST(FaultPlanOnTheScanner, ScanRowsAndTransferTriggers)
{
    constexpr uint32_t kLineBytes = 32 * 3;
    struct Case {
        const char* text;
        uint32_t wholeLines;  // read before the fault
        sim::UsbResult then;
        sim::UsbResult after;  // the read after that
    };
    for (const Case& c : {Case{"Kind=dataStall,Phase=scan,Row=4", 4, sim::UsbResult::timeout, sim::UsbResult::timeout},
                          Case{"Kind=bulkError,Phase=transfer,Count=1", 12, sim::UsbResult::ioError,
                               sim::UsbResult::ok}}) {
        EngineRig rig;
        sim::FaultPlan plan;
        std::string error;
        ASSERT_TRUE(sim::ParseFaultPlan(c.text, plan, error)) << error;
        rig.scanner.setFaultPlan(plan);
        rig.warmLamps();
        ScanSetup s;
        s.lines = c.then == sim::UsbResult::ioError ? 12 : 200;
        s.apply(rig);
        rig.clock += 1000;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(rig.readScan(c.wholeLines * kLineBytes, bytes, 300), sim::UsbResult::ok) << c.text;
        EXPECT_EQ(bytes.size(), c.wholeLines * kLineBytes);
        EXPECT_FALSE(rig.scanner.faultFired()) << c.text;
        EXPECT_EQ(rig.readScan(kLineBytes, bytes, 300), c.then) << c.text;
        EXPECT_TRUE(rig.scanner.faultFired()) << c.text;
        // What the next read meets: the stall stays, one failed transfer was all.
        if (c.after == sim::UsbResult::ok) {
            s.apply(rig);
            rig.clock += 1000;
        }
        EXPECT_EQ(rig.readScan(kLineBytes, bytes, 300), c.after) << c.text;
    }
}

} // namespace
