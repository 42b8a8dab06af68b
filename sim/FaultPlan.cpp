/*
 * Turns fault settings given as text into a FaultPlan and back, and decides at which request the
 * planned fault comes. ParseFaultPlan only splits the text; MakeFaultPlan checks names and
 * numbers, using the same name tables that DescribeFaultPlan writes from. The FaultTrigger calls
 * that report the device's progress all lead to reach(), which notes the request and line totals
 * when the plan's step begins. request() then measures from those totals. For each scan,
 * scanStarted() has to come before scanPlaced() and linesSent(), because it sets the line count
 * they work from.
 */
#include "sim/FaultPlan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace sim {

namespace {

struct KindName {
    const char* name;
    FaultKind kind;
};
constexpr KindName kKinds[] = {
    {"unplug", FaultKind::unplug},         {"dropWrites", FaultKind::dropWrites},
    {"bulkError", FaultKind::bulkError},   {"stuckMotor", FaultKind::stuckMotor},
    {"lampFailed", FaultKind::lampFailed}, {"loseRegisters", FaultKind::loseRegisters},
    {"dataStall", FaultKind::dataStall},   {"carriageLocked", FaultKind::carriageLocked},
};

struct PhaseName {
    const char* name;
    FaultPhase phase;
};
// Compared as they stand with lower-cased input, so a name with a capital here would never match;
// the kinds are lower-cased on both sides. FaultPhase::none has no entry and is what a plan
// without a Phase field keeps.
constexpr PhaseName kPhases[] = {
    {"open", FaultPhase::open}, {"warmup", FaultPhase::warmup},     {"calibration", FaultPhase::calibration},
    {"scan", FaultPhase::scan}, {"transfer", FaultPhase::transfer},
};

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool ReadCount(const std::string& text, uint32_t& value)
{
    // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so
    // the first character must be a digit.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    if (errno || *end || number > 0xFFFFFFFFull)
        return false;
    value = uint32_t(number);
    return true;
}

} // namespace

bool MakeFaultPlan(const std::vector<std::pair<std::string, std::string>>& fields, FaultPlan& plan, std::string& error)
{
    // Filled apart and copied out at the end, so the caller's plan is unchanged when a field is
    // refused. A repeated field takes its last value.
    FaultPlan made;
    bool kindSeen = false;
    for (const auto& [key, value] : fields) {
        const std::string name = Lower(key);
        const std::string text = Lower(value);
        if (name == "kind") {
            const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return text == Lower(k.name); });
            if (found == std::end(kKinds)) {
                error = "unknown fault kind \"" + value + "\"";
                return false;
            }
            made.kind = found->kind;
            kindSeen = true;
        } else if (name == "phase") {
            const auto* found = std::find_if(std::begin(kPhases), std::end(kPhases), [&](const PhaseName& p) { return text == p.name; });
            if (found == std::end(kPhases)) {
                error = "unknown fault phase \"" + value + "\"";
                return false;
            }
            made.phase = found->phase;
        } else if (name == "after" || name == "row" || name == "scan" || name == "count") {
            uint32_t number = 0;
            // Placed scans are counted from 1, so a Scan of 0 could never be reached.
            if (!ReadCount(text, number) || (name == "scan" && number == 0)) {
                error = "bad fault " + key + " \"" + value + "\"";
                return false;
            }
            (name == "after" ? made.after : name == "row" ? made.row : name == "scan" ? made.scan : made.count) = number;
        } else {
            error = "unknown fault field \"" + key + "\"";
            return false;
        }
    }
    if (!kindSeen) {
        error = "the fault has no Kind";
        return false;
    }
    plan = made;
    return true;
}

bool ParseFaultPlan(const std::string& text, FaultPlan& plan, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of(", ;", at);
        const std::string field = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // Separators in a row leave empty fields: "Kind=unplug, After=3" has one between the comma
        // and the space.
        if (field.empty())
            continue;
        const size_t equals = field.find('=');
        if (equals == std::string::npos) {
            error = "fault field \"" + field + "\" has no value";
            return false;
        }
        fields.emplace_back(field.substr(0, equals), field.substr(equals + 1));
    }
    return MakeFaultPlan(fields, plan, error);
}

std::string DescribeFaultPlan(const FaultPlan& plan)
{
    std::string text = "Kind=";
    for (const KindName& k : kKinds)
        if (k.kind == plan.kind)
            text += k.name;
    for (const PhaseName& p : kPhases)
        if (p.phase == plan.phase)
            text += std::string(",Phase=") + p.name;
    // Scan matters to these two phases alone; for others it is left out, and reading the text back
    // gives the default of 1.
    if (plan.phase == FaultPhase::scan || plan.phase == FaultPhase::transfer)
        text += ",Scan=" + std::to_string(plan.scan);
    text += ",After=" + std::to_string(plan.after) + ",Row=" + std::to_string(plan.row);
    if (plan.count)
        text += ",Count=" + std::to_string(plan.count);
    return text;
}

void FaultTrigger::reach(FaultPhase phase)
{
    // Only the first arrival at the plan's step counts; later ones must not move the starting
    // totals.
    if (m_reached || phase != m_plan.phase)
        return;
    m_reached = true;
    m_requestsAtStep = m_requests;
    m_linesAtStep = m_lines;
}

void FaultTrigger::configured()
{
    if (m_opened)
        return;
    m_opened = true;
    reach(FaultPhase::open);
}

void FaultTrigger::scanStarted(const ScanWindow& window)
{
    m_inChosenScan = false;
    m_chosenLinesLeft = window.lines;
    // The first standing scan begins the warm-up and, through the else, cannot also count as
    // calibration. Later scans with an equal window still belong to the warm-up.
    if (!m_warming && window.standing) {
        m_warming = true;
        m_warmupWindow = window;
        reach(FaultPhase::warmup);
    } else if (m_warming && !m_calibrating && !(window == m_warmupWindow)) {
        m_calibrating = true;
        reach(FaultPhase::calibration);
    }
}

void FaultTrigger::scanPlaced(bool onGlassOrFilm)
{
    if (!onGlassOrFilm)
        return;
    if (++m_placedScans != m_plan.scan)
        return;
    m_inChosenScan = true;
    reach(FaultPhase::scan);
    // A scan of no lines has nothing left to send, so its transfer step begins at once.
    if (m_chosenLinesLeft == 0) {
        m_inChosenScan = false;
        reach(FaultPhase::transfer);
    }
}

void FaultTrigger::linesSent(uint64_t lines)
{
    m_lines += lines;
    if (!m_inChosenScan)
        return;
    // Limited to what is left, as the count is unsigned: 12 lines sent with 10 left gives 0
    // instead of wrapping round.
    m_chosenLinesLeft -= std::min(m_chosenLinesLeft, lines);
    if (m_chosenLinesLeft == 0) {
        m_inChosenScan = false;
        reach(FaultPhase::transfer);
    }
}

bool FaultTrigger::request()
{
    ++m_requests;
    if (m_fired)
        return false;
    // Without a phase the starting totals stay 0, so everything since construction counts.
    const bool begun = m_plan.phase == FaultPhase::none || m_reached;
    // Both limits must be met. With After=3 and the step begun at request 5, requests 6 to 8 pass
    // and the 9th brings the fault, provided Row lines have been sent by then.
    if (!begun || m_requests - m_requestsAtStep <= m_plan.after || m_lines - m_linesAtStep < m_plan.row)
        return false;
    m_fired = true;
    return true;
}

} // namespace sim
