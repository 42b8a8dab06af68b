// A fault the virtual scanner brings on by itself once a trigger is met, so that a fault can be
// tried from outside a test program (the configuration's `Fault` entry, or the environment's
// VELMORA_VIRTUAL_FAULT): what goes wrong (kind), and when (a step of the host's use of the
// device seen from the device, then a number of requests and of scan lines after it).
//
// The steps, as the device sees them:
//   open         the host sets a configuration (it opens the device);
//   warmup       the first scan with the carriage standing after that (the look at the lamp);
//   calibration  the first scan after the warm-up's first whose window differs from it;
//   scan         the N-th scan (`Scan`, from 1) whose lines start on the glass, or through the
//                film adapter with the carriage travelling;
//   transfer     every line of that scan has been sent (the host is handing the picture over).
// Without a step the counts start when the device is made.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

enum class FaultKind {
    unplug,          // every call answers noDevice
    dropWrites,      // control writes are not taken (USB register 0x20 bit 0 clear)
    bulkError,       // bulk transfers fail on the bus
    stuckMotor,      // the motors turn but get nowhere; no run ends, no line comes
    lampFailed,      // the flatbed and film lamps give no light, though driven
    loseRegisters,   // the chip resets: its registers are lost (once)
    dataStall,       // scan data stop coming
    carriageLocked,  // the carriage's runs take their time but it stays where it is
};

enum class FaultPhase { none, open, warmup, calibration, scan, transfer };

struct FaultPlan {
    FaultKind kind = FaultKind::unplug;
    FaultPhase phase = FaultPhase::none;
    uint32_t after = 0;  // requests after the step began
    uint32_t row = 0;    // scan lines sent after the step began
    uint32_t scan = 1;   // which scan over the glass or film (scan, transfer)
    uint32_t count = 0;  // dropWrites, bulkError: how many (0: every one from then on)
};

// Fields by name (Kind, Phase, After, Row, Scan, Count; any case), values as text. False with
// the reason when a name or value is unknown, a number is out of range or Kind is missing.
bool MakeFaultPlan(const std::vector<std::pair<std::string, std::string>>& fields, FaultPlan& plan,
                   std::string& error);
// "Kind=unplug,Phase=warmup,After=3": the fields separated by commas, spaces or semicolons.
bool ParseFaultPlan(const std::string& text, FaultPlan& plan, std::string& error);
std::string DescribeFaultPlan(const FaultPlan& plan);

// What the trigger is told about a scan when it starts.
struct ScanWindow {
    bool standing = false;  // the carriage motor's phases are off
    uint32_t xDpi = 0;
    uint32_t pixels = 0;
    uint32_t firstPosition = 0;
    uint32_t lines = 0;     // programmed
    bool operator==(const ScanWindow&) const = default;
};

// Follows the device's steps and says when the plan's fault is due (once).
class FaultTrigger {
public:
    explicit FaultTrigger(FaultPlan plan) : m_plan(plan) {}
    const FaultPlan& plan() const { return m_plan; }
    bool fired() const { return m_fired; }

    void configured();
    void scanStarted(const ScanWindow& window);
    // The running scan's lines began over the glass or the film (true), or elsewhere.
    void scanPlaced(bool onGlassOrFilm);
    void linesSent(uint64_t lines);
    // A request came; true when the fault is to come now (once).
    bool request();

private:
    void reach(FaultPhase phase);

    FaultPlan m_plan;
    bool m_fired = false;
    bool m_opened = false;
    bool m_warming = false;
    bool m_calibrating = false;
    ScanWindow m_warmupWindow;
    uint32_t m_placedScans = 0;    // scans over the glass or film so far
    bool m_inChosenScan = false;   // the running scan is the plan's
    uint64_t m_chosenLinesLeft = 0;
    bool m_reached = false;        // the plan's step has begun
    uint64_t m_requests = 0;
    uint64_t m_lines = 0;
    uint64_t m_requestsAtStep = 0;
    uint64_t m_linesAtStep = 0;
};

} // namespace sim
