#include "sim/DeviceEngine.h"

#include "sim/Bed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sim {

namespace {

constexpr uint64_t kEndless = std::numeric_limits<uint64_t>::max();
constexpr double kShortestLine = 1e-4;   // a line period of 0 still takes the sensor some time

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

bool Backward(const ChipAccess& chip)
{
    return (((chip.reg(0x02) >> 2) ^ (chip.reg(0x09) >> 3)) & 1) != 0;
}

// Seconds of one microstep at `unit` for a run whose table has no entries.
double UntabledStep(int unit)
{
    return 1.0 / (kUntabledSpeed * unit);
}

Stretch Table(const ChipAccess& chip, MotorTable table, bool reversed = false)
{
    const bool fast = table == MotorTable::fast || table == MotorTable::fastDown;
    return TableStretch(ReadTable(chip, table), EntrySeconds(chip), StepUnit(chip, fast), CurrentShare(chip, table),
                        reversed);
}

} // namespace

DeviceEngine::DeviceEngine(EngineOptions options) : m_options(std::move(options)), m_wallStart(WallSeconds())
{
    setGlass(m_options.glass);
    setFilm(m_options.film);
}

void DeviceEngine::setFilm(std::shared_ptr<const FilmScene> film)
{
    m_options.film = film ? std::move(film) : BuiltInFilm("negative35");
    m_scan.view.film = m_options.film.get();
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

void DeviceEngine::advance(const ChipAccess&)
{
    advanceAt(now());
}

void DeviceEngine::advanceTo(ChipAccess& chip, double t)
{
    advanceAt(t);
    lampTimeOut(chip, t);
}

void DeviceEngine::advanceAt(double t)
{
    // A run may end in lines, and lines in the run that slows the carriage down.
    for (int pass = 0; pass < 3; ++pass) {
        advanceRun(t);
        advanceLines(t);
    }
}

void DeviceEngine::addFastMove(const ChipAccess& chip, MotorRun& motion) const
{
    const Stretch up = Table(chip, MotorTable::fast);
    const int unit = StepUnit(chip, true);
    motion.add(up);
    motion.add(Cruise(up, Feed(chip), UntabledStep(unit), unit, up.current));
    // Down the same table, or the deceleration table with the long curve (0x02 bit 0).
    motion.add((chip.reg(0x02) & 0x01) ? Table(chip, MotorTable::fastDown, true) : Table(chip, MotorTable::fast, true));
}

void DeviceEngine::startRun(const ChipAccess& chip, bool scan)
{
    m_scan.active = false;
    m_scan.linesRunning = false;
    const double t = now();
    Run run;
    run.kind = RunKind::feed;
    run.direction = Backward(chip) ? -1 : 1;
    // A scan started with the carriage motor's phases off (0x6B bit 7 clear) reads its lines
    // where the carriage stands: the chip steps through its feed and lines, the motor holds no
    // current and does not turn. The driver switches the phases on for every scan that travels;
    // runs and homings outside a scan turn the motor whatever the bit says.
    const bool stationary = scan && !(chip.reg(0x6B) & 0x80);
    run.motorOn[0] = !stationary;
    // The adapter's motor runs while powered: 0x6B bit 0 set and 0x6C bit 4 clear.
    run.motorOn[1] = chip.filmAdapterAttached() && (chip.reg(0x6B) & 0x01) && !(chip.reg(0x6C) & 0x10);
    run.startTime = t;
    run.stopAtSelectedHome = run.direction < 0;
    run.selectedMotor = (chip.reg(0x6C) & 0x80) ? 0 : 1;
    run.scanAfter = scan;
    const bool fast = (chip.reg(0x02) & 0x08) != 0;
    const int unit = StepUnit(chip, false);
    const Stretch up = Table(chip, MotorTable::scanUp);
    if (fast) {
        addFastMove(chip, run.motion);
    } else {
        run.motion.add(up);
        run.motion.add(Cruise(up, Feed(chip), UntabledStep(unit), unit, up.current));
    }
    if (scan) {
        Stretch again = up;
        again.fromRest = true;  // the fast move stopped the motor
        if (fast)
            run.motion.add(again);
        m_lamps.follow(chip, t);
        m_scan = Scan{};
        m_scan.active = true;
        m_scan.format = ReadScanFormat(chip);
        m_scan.view = ReadSensorView(chip, m_scan.format, 0, 0, m_options.glass.get());
        m_scan.view.film = m_options.film.get();
        m_scan.view.noise = m_options.noise;
        m_scan.view.noiseSeed = ++m_scanSerial;
        m_scan.path = ChipImagePath(chip, m_scan.format);
        m_scan.duty = LampDuty(chip);
        m_scan.direction = m_scan.format.backward ? -1 : 1;
        m_scan.lineInterval = std::max(m_scan.format.lineSeconds, kShortestLine);
        m_scan.stationary = stationary;
        m_scan.adapterMoves = run.motorOn[1];
        m_scan.adapterPerLine = m_scan.format.inchPerLine * kPositionsPerInch;
        if (stationary)
            m_scan.format.inchPerLine = 0;
        m_scan.positionsPerLine = m_scan.format.inchPerLine * kPositionsPerInch;
        m_scan.slowDown = Table(chip, MotorTable::scanDown, true);
        m_lampTimer = t;
    }
    begin(std::move(run));
}

void DeviceEngine::startHoming(const ChipAccess& chip, RunKind kind, int64_t limit)
{
    Run run;
    run.kind = kind;
    run.direction = -1;
    run.motorOn[0] = true;
    run.motorOn[1] = kind == RunKind::homing2 && chip.filmAdapterAttached();
    run.startTime = now();
    if (chip.reg(0x02) & 0x08)
        addFastMove(chip, run.motion);
    // Then it creeps on at table 1's speed; a limit of 0 sets none, and the homing ends after
    // twice the travel.
    Stretch creep = Table(chip, MotorTable::scanUp);
    creep.fromRest = true;
    const int unit = StepUnit(chip, false);
    const uint64_t steps = limit > 0 ? uint64_t(limit) : uint64_t(2 * kCarriageTravel / (kPositionsPerStep / unit));
    run.motion.add(creep);
    if (run.motion.totalSteps() < steps)
        run.motion.add(Cruise(creep, steps - run.motion.totalSteps(), UntabledStep(unit), unit, creep.current));
    begin(std::move(run));
    if (limit > 0 && uint64_t(limit) < m_run.endSteps)
        endAtStep(uint64_t(limit));
}

void DeviceEngine::begin(Run run)
{
    m_run = std::move(run);
    for (int i = 0; i < 2; ++i)
        m_run.startPosition[i] = m_motor[i].position;
    // A motor without current loses no steps: it was never asked to take them.
    m_lastRunStalled = m_run.motion.stalls() && (m_run.motorOn[0] || m_run.motorOn[1]);
    planEnd();
}

void DeviceEngine::planEnd()
{
    Run& r = m_run;
    uint64_t end = r.motion.totalSteps();
    auto homeAt = [&](int motor) {
        // The chip stops stepping at the step that brings the motor onto its sensor.
        if (motor == 0 && m_locked && r.startPosition[0] > 0)
            return r.motion.totalSteps() + 1;
        return r.motion.stepsFor(r.startPosition[motor]);
    };
    if (r.kind == RunKind::feed && r.stopAtSelectedHome && r.motorOn[r.selectedMotor]) {
        end = std::min(end, homeAt(r.selectedMotor));
    } else if (r.kind == RunKind::homing1 || r.kind == RunKind::homing2) {
        // Each motor stops at its own sensor; the homing ends when all are home.
        uint64_t last = 0;
        for (int i = 0; i < 2; ++i)
            if (r.motorOn[i])
                last = std::max(last, homeAt(i));
        end = std::min(end, last);
    }
    endAtStep(end);
}

void DeviceEngine::endAtStep(uint64_t steps)
{
    m_run.endSteps = std::min(steps, m_run.motion.totalSteps());
    m_run.endTime = m_run.startTime + m_run.motion.timeOfStep(m_run.endSteps);
}

void DeviceEngine::advanceRun(double t)
{
    if (m_run.kind == RunKind::none || m_stuck)
        return;  // a stuck motor turns without getting anywhere
    const uint64_t steps = t >= m_run.endTime ? m_run.endSteps : m_run.motion.stepsAt(t - m_run.startTime);
    const int64_t moved = m_run.motion.positionsAt(steps);
    for (int i = 0; i < 2; ++i) {
        if (!m_run.motorOn[i] || (i == 0 && m_locked))
            continue;
        m_motor[i].position = std::clamp<int64_t>(m_run.startPosition[i] + m_run.direction * moved, 0, travel(i));
    }
    if (t < m_run.endTime)
        return;
    const bool scanAfter = m_run.scanAfter && m_run.endSteps >= m_run.motion.totalSteps();
    const double endTime = m_run.endTime;
    m_run = Run{};
    if (scanAfter)
        beginLines(endTime);
}

void DeviceEngine::beginLines(double t)
{
    if (!m_scan.active)
        return;
    m_scan.startPosition = m_motor[0].position;
    m_scan.adapterStart = m_motor[1].position;
    m_scan.startYInch = double(m_motor[0].position) / kPositionsPerInch;
    // A carriage that lost its steps, or cannot move, scans the same line over and over.
    if (m_lastRunStalled || m_locked) {
        m_scan.positionsPerLine = 0;
        m_scan.format.inchPerLine = 0;
    }
    const LampId lamp = m_scan.format.transparency ? LampId::transparency : LampId::flatbed;
    m_scan.light = m_lamps.light(lamp, t) * m_scan.duty;
    m_scan.infraredLight = m_scan.format.transparency ? m_lamps.light(LampId::infrared, t) : 0;
    m_scan.view.light = m_scan.light;
    m_scan.view.infraredLight = m_scan.infraredLight;
    m_scan.linesStart = t;
    m_scan.nextLineTime = t + m_scan.lineInterval;
    m_scan.linesRunning = m_scan.format.programmedLines > 0 && !m_scan.stopped;
    m_scan.linesBegun = true;
    m_lampTimer = t;
}

void DeviceEngine::advanceLines(double t)
{
    // A stuck motor never reports its steps done: no line comes.
    if (!m_scan.linesRunning || t < m_scan.nextLineTime || m_stuck)
        return;
    const ScanFormat& f = m_scan.format;
    const double period = m_scan.lineInterval;
    uint64_t lines = uint64_t((t - m_scan.nextLineTime) / period) + 1;
    lines = std::min<uint64_t>(lines, f.programmedLines - m_scan.linesScanned);
    // With its memory full the chip holds the motor until the host reads.
    const uint64_t room = f.lineBytes ? (kBufferBytes - std::min<uint64_t>(kBufferBytes, bytesAvailable())) / f.lineBytes
                                      : lines;
    const bool held = room < lines;
    m_scan.held = held;
    lines = std::min(lines, room);
    m_scan.linesScanned += lines;
    m_lineCounter = uint32_t((m_lineCounter + lines) & 0xFFFFFF);
    const double lastLine = m_scan.nextLineTime + double(lines) * period - period;
    m_scan.nextLineTime = held ? t + period : m_scan.nextLineTime + double(lines) * period;
    if (!m_locked && !m_stuck) {
        const int64_t travelled = int64_t(double(m_scan.linesScanned) * m_scan.positionsPerLine);
        m_motor[0].position = std::clamp<int64_t>(m_scan.startPosition + m_scan.direction * travelled, 0, kCarriageTravel);
    }
    // The adapter's lamp, driven with the scan, keeps pace with the lines.
    if (m_scan.adapterMoves && !m_stuck) {
        const int64_t travelled = int64_t(double(m_scan.linesScanned) * m_scan.adapterPerLine);
        m_motor[1].position = std::clamp<int64_t>(m_scan.adapterStart + m_scan.direction * travelled, 0, kAdapterTravel);
    }
    if (m_scan.linesScanned >= f.programmedLines)
        endLines(lastLine);
}

void DeviceEngine::endLines(double t)
{
    if (!m_scan.linesRunning)
        return;
    m_scan.linesRunning = false;
    m_lampTimer = t;
    // The carriage slows down along table 3 from the lines' speed.
    Run run;
    run.kind = RunKind::feed;
    run.direction = m_scan.direction;
    run.motorOn[0] = !m_scan.stationary;
    run.motorOn[1] = m_scan.adapterMoves;
    run.startTime = t;
    const double perLine = m_scan.positionsPerLine > 0 ? m_scan.positionsPerLine
                           : m_scan.adapterMoves       ? m_scan.adapterPerLine
                                                       : 0;
    if (perLine > 0 && m_scan.lineInterval > 0)
        run.motion.startMoving(perLine / kPositionsPerStep / m_scan.lineInterval);
    run.motion.add(m_scan.slowDown);
    const bool stalled = m_lastRunStalled;
    begin(std::move(run));
    m_lastRunStalled = m_lastRunStalled || stalled;
}

uint64_t DeviceEngine::bytesAvailable() const
{
    const ScanFormat& f = m_scan.format;
    if (!m_scan.active)
        return 0;
    const bool complete = !m_scan.stopped && !m_scan.linesRunning && m_run.kind != RunKind::feed &&
                          m_scan.linesScanned >= f.programmedLines;
    if (complete && m_options.blankContinuation)
        return kEndless;
    return m_scan.linesScanned * f.lineBytes - std::min(m_scan.bytesServed, m_scan.linesScanned * f.lineBytes);
}

bool DeviceEngine::scanDataEnded() const
{
    const bool complete = m_scan.stopped || m_scan.linesScanned >= m_scan.format.programmedLines;
    return m_scan.active && complete && !m_scan.linesRunning && bytesAvailable() == 0;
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
    // A motor held while the chip's memory is full stands still.
    s.motorMoving = m_run.kind != RunKind::none || (m_scan.linesRunning && !m_scan.held);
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
            // The lines are rendered a block ahead of the host, each as the lamps light it when
            // it is read: a block line whose light has changed since is rendered again.
            const LineLight light = lightOfLine(index);
            const int64_t inBlock = index - m_scan.blockFirst;
            if (inBlock < 0 || inBlock >= int64_t(m_scan.blockLight.size()) || !m_scan.renderer->serves(m_scan.view) ||
                m_scan.blockLight[size_t(inBlock)].light != light.light ||
                m_scan.blockLight[size_t(inBlock)].infraredLight != light.infraredLight)
                renderBlock(index);
            m_scan.view.light = light.light;
            m_scan.view.infraredLight = light.infraredLight;
            m_scan.view.noiseLine = uint64_t(index);
            const size_t at = size_t(index - m_scan.blockFirst) * f.lineBytes + offset;
            std::copy_n(m_scan.block.begin() + ptrdiff_t(at), take, data + done);
        }
        done += take;
        m_scan.bytesServed += take;
    }
    return n;
}

LineLight DeviceEngine::lightOfLine(int64_t index) const
{
    // The light the lamps gave when the lines started, for as long as they give any: a lamp
    // that fails, times out or is switched off mid-scan leaves the lines after it dark.
    const LampId lamp = m_scan.format.transparency ? LampId::transparency : LampId::flatbed;
    const double when = m_scan.linesStart + double(index + 1) * m_scan.lineInterval;
    LineLight light;
    light.light = m_lamps.light(lamp, when) > 0 ? m_scan.light : 0;
    light.infraredLight = m_lamps.light(LampId::infrared, when) > 0 ? m_scan.infraredLight : 0;
    return light;
}

void DeviceEngine::renderBlock(int64_t first)
{
    const ScanFormat& f = m_scan.format;
    // The lines scanned so far, as many as a block holds.
    constexpr uint64_t kBlockBytes = 4u << 20;
    const uint64_t scanned = std::min<uint64_t>(m_scan.linesScanned, f.programmedLines);
    const size_t count = size_t(std::clamp<uint64_t>(std::min(scanned - std::min<uint64_t>(scanned, uint64_t(first)),
                                                              kBlockBytes / f.lineBytes),
                                                     1, f.programmedLines - uint64_t(first)));
    m_scan.blockLight.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_scan.blockLight[i] = lightOfLine(first + int64_t(i));
    if (!m_scan.renderer || !m_scan.renderer->serves(m_scan.view)) {
        SensorView view = m_scan.view;
        view.light = m_scan.light;
        view.infraredLight = m_scan.infraredLight;
        m_scan.renderer = std::make_unique<LineRenderer>(f, view, m_scan.path, m_scan.startYInch);
        if (m_options.replay)
            m_scan.replayKey = ScanReplay::KeyOf(f, view, m_scan.path, m_scan.startYInch);
    }
    m_scan.block.resize(count * f.lineBytes);
    m_scan.blockFirst = first;
    if (m_options.replay &&
        m_options.replay->serve(m_scan.replayKey, first, count, m_scan.blockLight.data(), m_scan.block.data()))
        return;
    m_scan.renderer->render(first, count, m_scan.blockLight.data(), m_scan.block.data());
    if (m_options.replay)
        m_options.replay->keep(m_scan.replayKey, f.lineBytes, f.programmedLines, first, count,
                               m_scan.blockLight.data(), m_scan.block.data());
}

void DeviceEngine::stopScan()
{
    m_scan.stopped = true;
    if (m_scan.linesRunning)
        endLines(now());
    else if (m_run.scanAfter)
        m_run = Run{};  // still on its way to the first line: it stops there
}

void DeviceEngine::cancel(ChipAccess& chip)
{
    advance(chip);
    if (!m_scan.active)
        return;
    stopScan();
    m_scan.bytesServed = m_scan.linesScanned * m_scan.format.lineBytes;  // what was left is dropped
}

void DeviceEngine::registersLost(ChipAccess& chip)
{
    advance(chip);
    // The chip stops stepping at once, and what it held of the scan is gone.
    m_run = Run{};
    m_scan.linesRunning = false;
    m_scan.stopped = true;
    m_scan.active = false;
    m_lamps.follow(chip, now());
}

ScanEngine::ScanPlace DeviceEngine::scanPlace() const
{
    if (!m_scan.active || !m_scan.linesBegun)
        return ScanPlace::unknown;
    if (m_scan.stationary)
        return ScanPlace::elsewhere;
    return m_scan.format.transparency || m_scan.startYInch >= kStripEndInch ? ScanPlace::glassOrFilm
                                                                            : ScanPlace::elsewhere;
}

void DeviceEngine::lampTimeOut(ChipAccess& chip, double t)
{
    const uint8_t r03 = chip.reg(0x03);
    if (m_scan.linesRunning || m_run.kind != RunKind::none)
        m_lampTimer = std::max(m_lampTimer, t);  // a running scan or run keeps the lamp lit
    // Bit 7 arms the time-out of bits 3-0 minutes, times 1, 2 or 4 by 0x05 bits 5-4.
    if (!(r03 & 0x80) || !(r03 & 0x10) || !(r03 & 0x0F))
        return;
    const uint8_t code = (chip.reg(0x05) >> 4) & 0x03;
    const double minutes = double(r03 & 0x0F) * (code == 0 ? 1 : code == 1 ? 2 : 4);
    const double limit = minutes * 60 * deviceSecondsPerHostSecond();
    if (t - m_lampTimer < limit)
        return;
    chip.setReg(0x03, uint8_t(r03 & ~0x10));
    m_lamps.follow(chip, m_lampTimer + limit);
}

void DeviceEngine::chipRegisterWritten(ChipAccess& chip, uint8_t reg, uint8_t value)
{
    advance(chip);
    if (reg == 0x03) {
        m_lampTimer = now();  // switching, or setting the time-out, starts it again
        followLamps(chip);
    } else if (reg == 0xA6) {
        followLamps(chip);
    }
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
    m_scan.view.film = m_options.film.get();
    m_lineCounter = 0;
    m_lastRunStalled = false;
    m_lamps.powerCycle();
}

} // namespace sim
