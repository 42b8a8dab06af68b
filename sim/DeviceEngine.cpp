#include "sim/DeviceEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sim {

namespace {

constexpr uint64_t kEndless = std::numeric_limits<uint64_t>::max();
constexpr double kShortestLine = 1e-4;  // a line period of 0 still takes the sensor some time

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t Feed(const ChipAccess& chip)
{
    return (uint32_t(chip.reg(0x3D) & 0x0F) << 16) | (uint32_t(chip.reg(0x3E)) << 8) | chip.reg(0x3F);
}

uint32_t LittleEndian(const uint8_t* bytes, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count && i < 4; ++i)
        value |= uint32_t(bytes[i]) << (8 * i);
    return value;
}

} // namespace

DeviceEngine::DeviceEngine(EngineOptions options) : m_options(std::move(options)), m_wallStart(WallSeconds())
{
    setGlass(m_options.glass);
}

void DeviceEngine::setGlass(std::shared_ptr<const Glass> glass)
{
    m_options.glass = glass ? std::move(glass) : BuiltInGlass(Scene::chart);
    m_scan.view.glass = m_options.glass.get();
}

void DeviceEngine::followLamps(const ChipAccess& chip) { m_lamps.follow(chip, now()); }

double DeviceEngine::now() const
{
    if (m_options.clock)
        return m_options.clock();
    return (WallSeconds() - m_wallStart) * m_options.timeScale;
}

void DeviceEngine::advance(const ChipAccess& chip)
{
    const double t = now();
    advanceRun(chip, t);
    advanceLines(t);
}

void DeviceEngine::startRun(const ChipAccess& chip, bool scan)
{
    m_run = Run{};
    m_scan.active = false;
    m_scan.linesRunning = false;
    const double t = now();
    const bool backward = (((chip.reg(0x02) >> 2) ^ (chip.reg(0x09) >> 3)) & 1) != 0;
    m_run.kind = RunKind::feed;
    m_run.direction = backward ? -1 : 1;
    m_run.motorOn[0] = true;
    // The adapter's motor runs while powered: 0x6B bit 0 set and 0x6C bit 4 clear.
    m_run.motorOn[1] = chip.filmAdapterAttached() && (chip.reg(0x6B) & 0x01) && !(chip.reg(0x6C) & 0x10);
    m_run.speed = kRunStepsPerSecond * ((chip.reg(0x02) & 0x08) ? 2.0 : 1.0);
    // Acceleration (table 1, 0x21 x 4 steps) and deceleration (fast table, 0x6A x 4) at half speed.
    m_run.rampSeconds = 2.0 * 4.0 * (chip.reg(0x21) + chip.reg(0x6A)) / m_run.speed;
    m_run.steps = Feed(chip);
    m_run.startTime = t;
    m_run.stopAtSelectedHome = backward;
    m_run.selectedMotor = (chip.reg(0x6C) & 0x80) ? 0 : 1;
    m_run.scanAfter = scan;
    for (int i = 0; i < 2; ++i)
        m_run.startPosition[i] = m_motor[i].position;
    if (scan) {
        m_lamps.follow(chip, t);
        m_scan = Scan{};
        m_scan.active = true;
        m_scan.format = ReadScanFormat(chip);
        m_scan.view = ReadSensorView(chip, m_scan.format, 0, 0, m_options.glass.get());
        m_scan.path = ChipImagePath(chip, m_scan.format);
        m_scan.duty = LampDuty(chip);
    }
    planRun();
}

void DeviceEngine::startHoming(const ChipAccess& chip, RunKind kind, int64_t limit)
{
    m_run = Run{};
    m_run.kind = kind;
    m_run.direction = -1;
    m_run.speed = kHomingStepsPerSecond;
    m_run.motorOn[0] = true;
    m_run.motorOn[1] = kind == RunKind::homing2 && chip.filmAdapterAttached();
    // A limit of 0 sets none; the run still ends after twice the travel.
    m_run.steps = limit > 0 ? limit : 2 * kCarriageTravel;
    m_run.startTime = now();
    for (int i = 0; i < 2; ++i)
        m_run.startPosition[i] = m_motor[i].position;
    planRun();
}

int64_t DeviceEngine::reach(int motor) const
{
    if (motor == 0 && m_locked)
        return 0;
    const int64_t travel = motor == 0 ? kCarriageTravel : kAdapterTravel;
    return m_run.direction < 0 ? m_run.startPosition[motor] : travel - m_run.startPosition[motor];
}

void DeviceEngine::planRun()
{
    // How far the run goes: its steps, unless home or the end of the bed ends it first.
    int64_t distance = m_run.steps;
    if (m_run.kind == RunKind::feed) {
        for (int i = 0; i < 2; ++i) {
            if (!m_run.motorOn[i])
                continue;
            const bool homeStops = m_run.direction < 0 && m_run.stopAtSelectedHome && i == m_run.selectedMotor;
            const bool endStops = m_run.direction > 0 && !(i == 0 && m_locked);
            if (homeStops && !(i == 0 && m_locked))
                distance = std::min(distance, reach(i));
            if (endStops)
                distance = std::min(distance, reach(i));
        }
    } else {
        // Homing: each motor stops at its own sensor; the run ends when all are home.
        int64_t farthest = 0;
        bool allCanReach = true;
        for (int i = 0; i < 2; ++i) {
            if (!m_run.motorOn[i])
                continue;
            if (i == 0 && m_locked && m_run.startPosition[0] != 0)
                allCanReach = false;
            farthest = std::max(farthest, reach(i));
        }
        if (allCanReach)
            distance = std::min(distance, farthest);
    }
    m_run.distance = std::max<int64_t>(distance, 0);
    m_run.endTime = m_run.startTime + m_run.rampSeconds + double(m_run.distance) / m_run.speed;
}

void DeviceEngine::advanceRun(const ChipAccess&, double t)
{
    if (m_run.kind == RunKind::none || m_stuck)
        return;  // a stuck motor turns without getting anywhere
    const double moving = std::max(0.0, t - m_run.startTime - m_run.rampSeconds / 2);
    const int64_t moved = t >= m_run.endTime ? m_run.distance
                                               : std::min<int64_t>(m_run.distance, int64_t(moving * m_run.speed));
    for (int i = 0; i < 2; ++i) {
        if (!m_run.motorOn[i] || (i == 0 && m_locked))
            continue;
        m_motor[i].position = m_run.startPosition[i] + m_run.direction * std::min(moved, reach(i));
    }
    if (t < m_run.endTime)
        return;
    const bool scanAfter = m_run.scanAfter;
    const double endTime = m_run.endTime;
    m_run = Run{};
    if (scanAfter)
        beginLines(endTime);
}

void DeviceEngine::beginLines(double t)
{
    m_scan.startPosition = m_motor[0].position;
    m_scan.startYInch = double(m_motor[0].position) / kStepsPerInch;
    // The light the lines see: the scan's lamp as it burns when they start.
    const LampId lamp = m_scan.format.transparency ? LampId::transparency : LampId::flatbed;
    m_scan.view.light = m_lamps.light(lamp, t) * m_scan.duty;
    m_scan.view.infraredLight = m_scan.format.transparency ? m_lamps.light(LampId::infrared, t) : 0;
    m_scan.nextLineTime = t + std::max(m_scan.format.linePeriodSeconds, kShortestLine);
    m_scan.linesRunning = m_scan.format.programmedLines > 0 && !m_scan.stopped;
}

void DeviceEngine::advanceLines(double t)
{
    if (!m_scan.linesRunning || t < m_scan.nextLineTime)
        return;
    const ScanFormat& f = m_scan.format;
    const double period = std::max(f.linePeriodSeconds, kShortestLine);
    uint64_t lines = uint64_t((t - m_scan.nextLineTime) / period) + 1;
    lines = std::min<uint64_t>(lines, f.programmedLines - m_scan.linesScanned);
    // With its memory full the chip holds the motor until the host reads.
    const uint64_t room = f.lineBytes ? (kBufferBytes - std::min<uint64_t>(kBufferBytes, bytesAvailable())) / f.lineBytes
                                      : lines;
    const bool held = room < lines;
    lines = std::min(lines, room);
    m_scan.linesScanned += lines;
    m_lineCounter = uint32_t((m_lineCounter + lines) & 0xFFFFFF);
    m_scan.nextLineTime = held ? t + period : m_scan.nextLineTime + double(lines) * period;
    if (!m_locked) {
        const int direction = f.backward ? -1 : 1;
        const int64_t travelled = int64_t(double(m_scan.linesScanned) * kStepsPerInch / std::max(f.yDpiExact, 1.0));
        m_motor[0].position = std::clamp<int64_t>(m_scan.startPosition + direction * travelled, 0, kCarriageTravel);
    }
    if (m_scan.linesScanned >= f.programmedLines)
        m_scan.linesRunning = false;  // the motor stops with the last line
}

uint64_t DeviceEngine::bytesAvailable() const
{
    const ScanFormat& f = m_scan.format;
    if (!m_scan.active)
        return 0;
    const bool complete = !m_scan.stopped && m_run.kind == RunKind::none && !m_scan.linesRunning;
    if (complete && m_options.blankContinuation)
        return kEndless;
    return m_scan.linesScanned * f.lineBytes - std::min(m_scan.bytesServed, m_scan.linesScanned * f.lineBytes);
}

bool DeviceEngine::scanDataEnded() const
{
    return m_scan.active && m_run.kind == RunKind::none && !m_scan.linesRunning && bytesAvailable() == 0;
}

bool DeviceEngine::homeSensor(const ChipAccess& chip) const
{
    if (chip.reg(0x6C) & 0x80)
        return m_motor[0].position == 0;
    return chip.filmAdapterAttached() && m_motor[1].position == 0;
}

EngineStatus DeviceEngine::status(const ChipAccess& chip)
{
    advance(chip);
    EngineStatus s;
    s.motorMoving = m_run.kind != RunKind::none || m_scan.linesRunning;
    s.homeSensorActive = homeSensor(chip);
    const uint64_t available = bytesAvailable();
    s.dataReady = available > 0;
    s.wordsBuffered = uint16_t(std::min<uint64_t>(available / 2, 0xFFFF));
    if (available == 1)
        s.wordsBuffered = 1;
    s.lineCounter = m_lineCounter;
    s.oneMotorHoming = m_run.kind == RunKind::homing1 ? 0x01 : 0x00;
    s.twoMotorHoming = m_run.kind == RunKind::homing2 ? 0x01 : 0x00;
    return s;
}

size_t DeviceEngine::readScanData(ChipAccess& chip, uint8_t* data, size_t length)
{
    advance(chip);
    const ScanFormat& f = m_scan.format;
    const size_t n = size_t(std::min<uint64_t>(length, bytesAvailable()));
    if (f.lineBytes == 0) {
        std::fill(data, data + n, 0);
        m_scan.bytesServed += n;
        return n;
    }
    size_t done = 0;
    while (done < n) {
        const int64_t index = int64_t(m_scan.bytesServed / f.lineBytes);
        const size_t offset = size_t(m_scan.bytesServed % f.lineBytes);
        const size_t take = std::min(n - done, size_t(f.lineBytes) - offset);
        if (uint64_t(index) >= f.programmedLines) {
            std::fill(data + done, data + done + take, 0);  // blank continuation
        } else {
            if (index != m_scan.lineIndex) {
                RenderRawLine(f, m_scan.view, m_scan.startYInch, index, m_scan.line, m_scan.path);
                m_scan.lineIndex = index;
            }
            std::copy_n(m_scan.line.begin() + offset, take, data + done);
        }
        done += take;
        m_scan.bytesServed += take;
    }
    return n;
}

void DeviceEngine::stopScan()
{
    m_scan.stopped = true;
    m_scan.linesRunning = false;
    if (m_run.scanAfter)
        m_run = Run{};
}

void DeviceEngine::cancel(ChipAccess& chip)
{
    advance(chip);
    if (!m_scan.active)
        return;
    stopScan();
    m_scan.bytesServed = m_scan.linesScanned * m_scan.format.lineBytes;  // what was left is dropped
}

void DeviceEngine::chipRegisterWritten(ChipAccess& chip, uint8_t reg, uint8_t value)
{
    advance(chip);
    if (reg == 0x03 || reg == 0xA6)
        followLamps(chip);
    switch (reg) {
    case 0x0F:
        startRun(chip, (chip.reg(0x01) & 0x01) != 0);
        break;
    case 0x0D:
        if (value & 0x01)
            m_lineCounter = 0;
        break;
    case 0x01:
        if (!(value & 0x01) && m_scan.active) {
            stopScan();
            m_scan.active = false;
        }
        break;
    case 0x25:
    case 0x26:
    case 0x27:
        if (m_scan.active && !m_scan.stopped) {
            const uint32_t lines = ReadScanFormat(chip).programmedLines;
            if (lines == 0 || lines <= m_scan.linesScanned) {
                m_scan.format.programmedLines = uint32_t(m_scan.linesScanned);
                stopScan();
            } else {
                m_scan.format.programmedLines = lines;
            }
        }
        break;
    default:
        break;
    }
}

void DeviceEngine::usbRegisterWritten(ChipAccess& chip, uint8_t reg, const uint8_t* bytes, size_t count)
{
    advance(chip);
    switch (reg) {
    case 0x1A:
        startHoming(chip, RunKind::homing1, LittleEndian(bytes, std::min<size_t>(count, 3)));
        break;
    case 0x1D:
        startHoming(chip, RunKind::homing2, LittleEndian(bytes, count));
        break;
    case 0x1B:
        if (m_run.kind == RunKind::homing1)
            m_run = Run{};
        break;
    case 0x1E:
        if (m_run.kind == RunKind::homing2)
            m_run = Run{};
        break;
    default:
        break;
    }
}

void DeviceEngine::powerCycle()
{
    m_motor[0] = m_motor[1] = Motor{};
    m_run = Run{};
    m_scan = Scan{};
    m_scan.view.glass = m_options.glass.get();
    m_lineCounter = 0;
    m_lamps.powerCycle();
}

} // namespace sim
