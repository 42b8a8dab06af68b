/*
 * Plays a USB scanner in memory: host requests come in as control and bulk transfers and act on a
 * chip model, DRAM, SRAM and an exchangeable scan engine. A transfer takes a fixed order of calls:
 * configure the device, select a port register, announce direction and length by control request,
 * then move the bytes over the bulk endpoint. One mutex guards the shared state, and the condition
 * variable m_changed wakes a bulk read that is being held until data, a cancel or an unplug
 * arrives. The engine's clock moves only when a request or a held read calls catchUp(). Test hooks
 * change the same state under the same mutex, and a fault plan can bring on a failure at a chosen
 * request or scan line.
 */
#include "sim/VirtualScanner.h"

#include "sim/DeviceEngine.h"
#include "sim/ImageGlass.h"
#include "sim/ScanFormat.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sim {

namespace {

// Vendor request codes (in wValue; bRequest is 0).
enum : uint16_t {
    kBulkHeader = 0x82,
    kSelectOrWrite = 0x83,
    kReadSelected = 0x84,
    kWriteSelected = 0x85,
    kReadStatus = 0x86,
    kReadGpio = 0x8A,
    kWriteUsbRegister = 0x8C,
    kCancelBulk = 0x8D,
    kReadUsbRegister = 0x8E,
};

// Register ports.
enum : uint8_t {
    kScanDataPort = 0x45,  // scan data, or DRAM outside a scan
    kDramWritePort = 0x3C,
    kSramWritePort = 0x28,
    kSramReadPort = 0x4E,
    kBlockAddress = 0x21,  // the block port's 24-bit address, shifted in through 0x85
    kBlockPort = 0x24,     // DRAM in both directions at that address, no filler bytes
};

// USB-controller registers.
enum : uint8_t {
    kUsbConnection = 0x00,
    kUsbBulkWriteStatus = 0x18,
    kUsbOneMotorHoming = 0x1C,
    kUsbTwoMotorHoming = 0x1F,
    kUsbControlWriteStatus = 0x20,
};

constexpr uint32_t kPollMs = 2;  // how often a held bulk-in asks a running scan for data

} // namespace

VirtualScanner::VirtualScanner(ScannerConfig config)
    : m_config(config), m_dram(kDramBytes), m_sram(kSramBytes)
{
    EngineOptions options;
    options.glass = BuiltInGlass(config.scene);
    options.noise = config.sensorNoise;
    options.film = BuiltInFilm(config.film.c_str(), config.filmLayout, config.filmExposureStops);
    // The built-in scene is already set, so an image that does not load leaves it in place and is
    // reported only through glassError().
    if (!config.glassImage.empty()) {
        ImageGlassResult image = LoadImageGlass(config.glassImage, config.glassImageDpi);
        if (image.glass)
            options.glass = image.glass;
        m_glassError = image.error;
    }
    m_engine = std::make_unique<DeviceEngine>(options);
    m_chip.setFilmAdapter(config.filmAdapter);
    m_chip.attachMotorMemory(&m_sram);
    m_chip.attachBuffer(&m_dram);
    // Bit 0 says the last control write was taken; it starts set so that a host reading it before
    // any write sees no refusal.
    m_usbRegs[kUsbControlWriteStatus] = 0x01;
}

VirtualScanner::~VirtualScanner() = default;

// Takes the mutex, so a caller inside the class must not hold it; control() lets go of it before
// standardRequest() for this reason.
UsbDeviceInfo VirtualScanner::info() const
{
    std::lock_guard lock(m_mutex);
    UsbDeviceInfo device;
    device.vendor = m_config.vendor;
    device.product = m_config.product;
    device.highSpeed = !m_config.usb11;
    device.manufacturer = "Velmora";
    device.productName = m_config.productName;
    UsbInterface interface;
    interface.interfaceClass = 0xFF;
    interface.endpoints = {
        {kBulkOutEndpoint, 0x02, packetSize(), 0},
        {kBulkInEndpoint, 0x02, packetSize(), 0},
        {0x83, 0x03, 1, 8},  // the chip's interrupt endpoint, unused by the host
    };
    UsbConfiguration configuration;
    configuration.interfaces.push_back(interface);
    device.configurations.push_back(configuration);
    return device;
}

bool VirtualScanner::connected() const
{
    std::lock_guard lock(m_mutex);
    return m_connected;
}

// A bus reset: the device falls back to unconfigured, so vendor requests and bulk transfers stall
// until setConfiguration(1). Raising the abort generation ends a held bulkIn() with aborted. Chip
// registers, memories and the selected port keep their values, unlike in powerCycle().
UsbResult VirtualScanner::reset()
{
    std::lock_guard lock(m_mutex);
    if (!m_connected)
        return UsbResult::noDevice;
    m_configuration = 0;
    m_announcedIn = m_announcedOut = false;
    m_remaining = 0;
    m_halted.fill(false);
    ++m_abortGeneration;
    m_changed.notify_all();
    return UsbResult::ok;
}

UsbResult VirtualScanner::setConfiguration(uint8_t value)
{
    std::lock_guard lock(m_mutex);
    if (!m_connected)
        return UsbResult::noDevice;
    // The device has a single configuration: 1 selects it, 0 goes back to unconfigured.
    if (value > 1)
        return UsbResult::stall;
    m_configuration = value;
    m_halted.fill(false);
    if (value && m_faultTrigger)
        m_faultTrigger->configured();
    return UsbResult::ok;
}

uint8_t VirtualScanner::configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_configuration;
}

// Checks for faults first, so a fault that comes due with this request already shapes its answer.
// Then it sends the request down the standard or the vendor path and logs it whatever the outcome.
// For OUT requests, data must hold wLength bytes; for IN requests it must have room for them.
UsbResult VirtualScanner::control(const UsbSetup& setup, uint8_t* data, uint32_t& done)
{
    // Locks the mutex itself, so it has to run before the lock below is taken.
    unplugWhenFileAppears();
    std::unique_lock lock(m_mutex);
    faultCheck();
    done = 0;
    LoggedRequest entry;
    entry.kind = LoggedRequest::Kind::control;
    entry.setup = setup;
    entry.length = setup.wLength;
    const bool in = (setup.bmRequestType & 0x80) != 0;
    if (!in && setup.wLength)
        entry.data.assign(data, data + setup.wLength);

    UsbResult result;
    if (!m_connected) {
        result = UsbResult::noDevice;
    } else if ((setup.bmRequestType & 0x60) == 0x00) {
        lock.unlock();  // standard requests take the lock themselves where needed
        result = standardRequest(setup, data, done);
        lock.lock();
    } else if ((setup.bmRequestType & 0x7F) != 0x40 || setup.bRequest != 0 || m_configuration == 0) {
        // What passes on to the chip is a vendor request to the device (0x40 out, 0xC0 in) with
        // bRequest 0, on a configured device.
        result = UsbResult::stall;
    } else {
        // Brings the device up to the present before the request acts. The watchdog is thus judged
        // on the silence before this request; only afterwards does m_lastAccess record it, even if
        // it stalled.
        catchUp();
        result = in ? vendorIn(setup, data) : vendorOut(setup, data);
        if (result == UsbResult::ok)
            done = setup.wLength;
        m_lastAccess = m_engine->deviceTime();
    }
    if (in && done)
        entry.data.assign(data, data + done);
    entry.done = done;
    entry.result = result;
    log(std::move(entry));
    return result;
}

// Runs without the mutex, because info(), configuration() and setConfiguration() each lock it.
UsbResult VirtualScanner::standardRequest(const UsbSetup& setup, uint8_t* data, uint32_t& done)
{
    const bool in = (setup.bmRequestType & 0x80) != 0;
    auto answer = [&](const std::vector<uint8_t>& bytes) {
        // A host may ask for less than there is: with wLength 9 it gets only the head of the
        // 39-byte configuration descriptor, reads the total length from it and asks again.
        done = std::min<uint32_t>(setup.wLength, uint32_t(bytes.size()));
        std::memcpy(data, bytes.data(), done);
        return UsbResult::ok;
    };
    switch (setup.bRequest) {
    case 0x00:  // GET_STATUS: self-powered
        return in ? answer({0x01, 0x00}) : UsbResult::stall;
    case 0x06: {  // GET_DESCRIPTOR
        if (!in)
            return UsbResult::stall;
        const UsbDeviceInfo device = info();
        const uint8_t type = uint8_t(setup.wValue >> 8), index = uint8_t(setup.wValue);
        if (type == 1)
            return answer(DeviceDescriptorBytes(device));
        if (type == 2 && index < device.configurations.size())
            return answer(ConfigurationDescriptorBytes(device.configurations[index]));
        if (type == 3) {
            const std::vector<uint8_t> text = StringDescriptorBytes(device, index);
            return text.empty() ? UsbResult::stall : answer(text);
        }
        return UsbResult::stall;
    }
    case 0x08:  // GET_CONFIGURATION
        return in ? answer({configuration()}) : UsbResult::stall;
    case 0x09:  // SET_CONFIGURATION
        return in ? UsbResult::stall : setConfiguration(uint8_t(setup.wValue));
    default:
        return UsbResult::stall;
    }
}

// Works in two passes: the first checks the request's length and index, the second carries it out.
// A malformed request therefore stalls before anything changes and does not use up one of the
// writes to be dropped.
UsbResult VirtualScanner::vendorOut(const UsbSetup& setup, const uint8_t* data)
{
    const uint16_t length = setup.wLength;
    bool wellFormed = false;
    switch (setup.wValue) {
    case kBulkHeader:
        wellFormed = length == 8;
        break;
    case kSelectOrWrite:
        // One byte selects a register; an even length of 2 to 64 is a list of up to 32 register
        // and value pairs.
        wellFormed = length == 1 || (length >= 2 && length <= 64 && length % 2 == 0);
        break;
    case kWriteSelected:
    case kCancelBulk:
        wellFormed = length == 1;
        break;
    case kWriteUsbRegister:
        wellFormed = length >= 1 && length <= 4 && setup.wIndex <= 0xFF;
        break;
    default:
        break;
    }
    if (!wellFormed)
        return UsbResult::stall;

    // A write the chip does not take leaves USB register 0x20 bit 0 clear; the host resends.
    if (m_dropWrites) {
        // The host still sees the request succeed and learns of the loss only from that bit.
        // Transfer headers and cancels are dropped just like register writes.
        --m_dropWrites;
        m_usbRegs[kUsbControlWriteStatus] &= uint8_t(~0x01);
        return UsbResult::ok;
    }
    m_usbRegs[kUsbControlWriteStatus] |= 0x01;

    switch (setup.wValue) {
    case kBulkHeader:
        announce(data);
        break;
    case kSelectOrWrite:
        // Pairs are written in order and leave the selected register and port as they were.
        if (length == 1)
            selectRegister(data[0]);
        else
            for (uint16_t i = 0; i < length; i += 2)
                writeChip(data[i], data[i + 1]);
        break;
    case kWriteSelected:
        // The address arrives high byte first: 0x01, 0x23, 0x45 give 0x012345. The mask lets a
        // fourth byte push the first one out.
        if (m_selected == kBlockAddress)
            m_blockAddress = ((m_blockAddress << 8) | data[0]) & 0xFFFFFF;
        // With a write port selected the byte goes to memory and moves the pointer on; otherwise
        // it is a write to the selected register.
        if (m_port == Port::dramWrite || m_port == Port::blockPort)
            m_dram[m_dramPointer++ % kDramBytes] = data[0];
        else if (m_port == Port::sramWrite)
            m_sram[m_sramPointer++ % kSramBytes] = data[0];
        else
            writeChip(m_selected, data[0]);
        break;
    case kWriteUsbRegister:
        writeUsbRegister(uint8_t(setup.wIndex), data, length);
        break;
    case kCancelBulk:
        cancelTransfer();
        break;
    }
    return UsbResult::ok;
}

// Each of these requests returns exactly one byte. Status (0x41) and GPIO (0x6D) have codes of
// their own, so the host can poll them without disturbing the selected register or its port.
UsbResult VirtualScanner::vendorIn(const UsbSetup& setup, uint8_t* data)
{
    if (setup.wLength != 1)
        return UsbResult::stall;
    switch (setup.wValue) {
    case kReadSelected:
        data[0] = m_chip.read(m_selected, *m_engine);
        return UsbResult::ok;
    case kReadStatus:
        data[0] = m_chip.read(0x41, *m_engine);
        return UsbResult::ok;
    case kReadGpio:
        data[0] = m_chip.read(0x6D, *m_engine);
        return UsbResult::ok;
    case kReadUsbRegister:
        if (setup.wIndex > 0xFF)
            return UsbResult::stall;
        data[0] = readUsbRegister(uint8_t(setup.wIndex));
        return UsbResult::ok;
    default:
        return UsbResult::stall;
    }
}

// Selecting a port register opens a stream: the start address is copied into a private pointer
// that later transfers advance by themselves. Selecting the port again reloads the pointer. Any
// other register closes the stream, after which bulk transfers stall.
void VirtualScanner::selectRegister(uint8_t reg)
{
    m_selected = reg;
    switch (reg) {
    case kScanDataPort:
        m_port = Port::dramRead;
        m_dramPointer = m_chip.dramByteAddress();
        break;
    case kDramWritePort:
        m_port = Port::dramWrite;
        m_dramPointer = m_chip.dramByteAddress();
        break;
    case kSramReadPort:
        m_port = Port::sramRead;
        m_sramPointer = m_chip.sramByteAddress();
        break;
    case kSramWritePort:
        m_port = Port::sramWrite;
        m_sramPointer = m_chip.sramByteAddress();
        break;
    case kBlockPort:
        m_port = Port::blockPort;
        // The block address counts 16-bit words and the pointer counts bytes: 0x012345 becomes
        // 0x02468A.
        m_dramPointer = m_blockAddress * 2;
        break;
    default:
        m_port = Port::none;
        break;
    }
}

// The one way register writes reach the chip, so that its side effects on scans and pointers are
// not missed.
void VirtualScanner::writeChip(uint8_t reg, uint8_t value)
{
    m_chip.write(reg, value, *m_engine);
    // Writing 0x0F with bit 0 of 0x01 set starts a scan. This is noted after the chip has taken
    // the write.
    if (reg == 0x0F && (m_chip.reg(0x01) & 0x01))
        noteScanStart();
    // New address bytes take effect at once, without selecting the port again. The three DRAM
    // ports share one pointer, so a block port's position is replaced too; select that port after
    // these writes.
    if (reg >= 0x29 && reg <= 0x2B)
        m_dramPointer = m_chip.dramByteAddress();
    else if (reg == 0x5B || reg == 0x5C)
        m_sramPointer = m_chip.sramByteAddress();
    m_changed.notify_all();
}

void VirtualScanner::writeUsbRegister(uint8_t reg, const uint8_t* bytes, size_t count)
{
    // These two registers report the device's own state, so a host write is passed to the engine
    // but not stored. For the others only the first byte is kept, while the engine gets them all.
    if (reg != kUsbConnection && reg != kUsbControlWriteStatus)
        m_usbRegs[reg] = bytes[0];
    m_engine->usbRegisterWritten(m_chip, reg, bytes, count);
    m_changed.notify_all();
}

// Some bits are made up at the time of reading: bit 3 of 0x00 from the USB 1.1 setting, bits 2 and
// 3 of 0x18 from the busy flag, and the homing registers from the engine's status. The rest is
// what was last written.
uint8_t VirtualScanner::readUsbRegister(uint8_t reg) const
{
    switch (reg) {
    case kUsbConnection:
        return uint8_t((m_usbRegs[reg] & ~0x08) | (m_config.usb11 ? 0x08 : 0x00));
    case kUsbBulkWriteStatus:
        return uint8_t((m_usbRegs[reg] & ~0x0C) | (m_bulkWriteBusy ? 0x0C : 0x00));
    case kUsbOneMotorHoming:
        return m_engine->status(m_chip).oneMotorHoming;
    case kUsbTwoMotorHoming:
        return m_engine->status(m_chip).twoMotorHoming;
    default:
        return m_usbRegs[reg];
    }
}

// Takes the 8-byte header that must come before bulk data. Byte 0 is 1 for host to device and
// anything else for device to host; bytes 4 to 7 are the length, low byte first, so 00 02 00 00 is
// 512. A new header replaces the one before it, in either direction.
void VirtualScanner::announce(const uint8_t* header)
{
    const uint32_t length = uint32_t(header[4]) | (uint32_t(header[5]) << 8) | (uint32_t(header[6]) << 16) |
                            (uint32_t(header[7]) << 24);
    const bool out = header[0] == 1;
    m_announcedOut = out;
    m_announcedIn = !out;
    m_remaining = length;
    // Outside a scan a DRAM read begins with two filler bytes that count towards the length:
    // announcing 512 yields 2 zeros and 510 bytes of memory. This is settled here, so the port has
    // to be selected before the header is sent.
    m_fillerLeft = (!out && m_port == Port::dramRead && !m_engine->scanActive()) ? 2 : 0;
    m_changed.notify_all();
}

// Drops the announced transfer and stops the engine's work. The new cancel generation makes a held
// bulkIn() return aborted even if another header follows before it wakes.
void VirtualScanner::cancelTransfer()
{
    m_announcedIn = m_announcedOut = false;
    m_remaining = 0;
    m_fillerLeft = 0;
    ++m_cancelGeneration;
    m_engine->cancel(m_chip);
    m_changed.notify_all();
}

// Moves the engine's clock up to now and lets the watchdog expire on the way. Call it with the
// mutex held.
void VirtualScanner::catchUp()
{
    const double now = m_engine->deviceTime();
    // The high four bits of 0x1E count units of 30 host seconds, turned into device time here:
    // 0x20 gives 60 seconds, or 600 device seconds when the device runs ten times as fast. A count
    // of 0 never expires.
    const double watch = double(m_chip.reg(0x1E) >> 4) * 30.0 * m_engine->deviceSecondsPerHostSecond();
    if ((m_chip.reg(0x01) & 0x40) && watch > 0 && now - m_lastAccess >= watch) {
        // Goes first to the moment of expiry, so the scan runs exactly that far before the
        // registers go; the remaining time then passes with the chip stopped.
        m_engine->advanceTo(m_chip, m_lastAccess + watch);
        loseRegistersLocked();
    }
    m_engine->advanceTo(m_chip, now);
}

// Needs the mutex held. The engine is told first, while the chip still has its registers. Both
// memories and the configuration survive, but the host has to select a port and announce again.
void VirtualScanner::loseRegistersLocked()
{
    // The chip stops, its registers and the transfer it was announced go.
    m_engine->registersLost(m_chip);
    m_chip.lose();
    m_announcedIn = m_announcedOut = false;
    m_remaining = 0;
    m_fillerLeft = 0;
    m_port = Port::none;
    m_changed.notify_all();
}

// Hands over what can be had right now, up to length and to what is left of the announced
// transfer, and never waits. A return of 0 means not yet; bulkIn() decides whether to wait. Needs
// the mutex held.
size_t VirtualScanner::serveIn(uint8_t* data, size_t length)
{
    if (!m_announcedIn || m_remaining == 0)
        return 0;
    // A data stall holds back only scan data; plain memory reads still work.
    if (m_dataStall && m_port == Port::dramRead && m_engine->scanActive())
        return 0;
    size_t wanted = std::min<size_t>(length, m_remaining);
    size_t served = 0;
    if (m_port == Port::dramRead && m_engine->scanActive()) {
        // The engine may give less than wanted when the scan has not got that far.
        served = m_engine->readScanData(m_chip, data, wanted);
        noteLinesSent(served);
    } else if (m_port == Port::dramRead) {
        for (; served < wanted && m_fillerLeft; ++served, --m_fillerLeft)
            data[served] = 0;
        for (; served < wanted; ++served)
            data[served] = m_dram[m_dramPointer++ % kDramBytes];
    } else if (m_port == Port::blockPort) {
        for (; served < wanted; ++served)
            data[served] = m_dram[m_dramPointer++ % kDramBytes];
    } else if (m_port == Port::sramRead) {
        for (; served < wanted; ++served)
            data[served] = m_sram[m_sramPointer++ % kSramBytes];
    }
    // Counts down across calls, so one announced transfer may be spread over many bulk reads.
    m_remaining -= uint32_t(served);
    if (m_remaining == 0)
        m_announcedIn = false;
    return served;
}

// Holds the read the way a device that has no data yet does, going round until the buffer is full,
// the announced data ends, or something breaks it off. The waits release the mutex, so other
// threads can send control requests, cancel or unplug in the meantime.
UsbResult VirtualScanner::bulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, uint32_t& done, uint32_t timeoutMs)
{
    unplugWhenFileAppears();
    std::unique_lock lock(m_mutex);
    faultCheck();
    done = 0;
    LoggedRequest entry;
    entry.kind = LoggedRequest::Kind::bulkIn;
    entry.endpoint = endpoint;
    entry.length = length;

    // The common way out for each result: it logs, and on a stall halts the endpoint until
    // clearHalt() or a new configuration. The log entry is moved away, so it may run only once per
    // read.
    auto finish = [&](UsbResult result) {
        entry.done = done;
        entry.result = result;
        log(std::move(entry));
        if (done)
            m_lastAccess = m_engine->deviceTime();  // data taken: the host is there
        if (result == UsbResult::stall)
            m_halted[endpoint] = true;
        return result;
    };
    if (!m_connected)
        return finish(UsbResult::noDevice);
    if (endpoint != kBulkInEndpoint || m_configuration == 0 || m_halted[endpoint])
        return finish(UsbResult::stall);
    if (m_failBulk) {
        --m_failBulk;
        return finish(m_failResult);
    }
    uint32_t limit = length;
    // Used up by this read. With 100 armed, a 512-byte read of 512 announced bytes returns 100,
    // and the other 412 stay announced for the next one.
    if (m_shortInArmed) {
        limit = std::min(limit, m_shortIn);
        m_shortInArmed = false;
    }
    // Counters rather than flags: a cancel followed at once by a new header would leave a flag
    // looking untouched, but the changed number still shows it.
    const uint64_t cancelAtStart = m_cancelGeneration, abortAtStart = m_abortGeneration;
    // A device whose data stall holds the read for as long as the host lets it (without a
    // limit of the host's: for ever); otherwise it gives up after its hold limit.
    const auto forever = std::chrono::hours(24 * 365);
    // The shorter limit wins: a host timeout of 500 ms against a hold limit of 2000 ms gives 500,
    // and a timeout of 0 gives 2000. The choice is made once, so a stall set during the wait does
    // not lengthen this read.
    const auto holdLimit = m_dataStall ? (timeoutMs ? std::chrono::milliseconds(timeoutMs)
                                                    : std::chrono::duration_cast<std::chrono::milliseconds>(forever))
                                       : std::chrono::milliseconds(timeoutMs ? std::min(timeoutMs, m_config.holdLimitMs)
                                                                             : m_config.holdLimitMs);
    // The limit counts from the last data that came, so a slow scan is not cut off.
    auto deadline = std::chrono::steady_clock::now() + holdLimit;

    for (;;) {
        if (!m_connected)
            return finish(UsbResult::noDevice);
        // Repeated on each round, because time has passed during the wait: the scan may have more
        // data, or the watchdog may just have cleared the registers.
        catchUp();
        if (m_cancelGeneration != cancelAtStart || m_abortGeneration != abortAtStart)
            return finish(UsbResult::aborted);
        // Judged only once a transfer is announced; before that the read waits, since the host may
        // still select a port and send the header.
        if (m_announcedIn && m_port != Port::dramRead && m_port != Port::sramRead && m_port != Port::blockPort)
            return finish(UsbResult::stall);  // no readable port selected
        const uint32_t served = uint32_t(serveIn(data + done, limit - done));
        done += served;
        // With 600 bytes announced and reads of 512, the first read returns full and the second
        // ends after 88.
        if (done == limit || (done > 0 && !m_announcedIn))
            return finish(UsbResult::ok);  // full, or the announced data ended in a short packet
        // A scan can end short of the announced length. The rest will never come, so it is dropped
        // now instead of waiting out the deadline.
        if (m_announcedIn && m_port == Port::dramRead && m_engine->scanActive() && m_engine->scanDataEnded()) {
            // The scan stopped at its count: the transfer ends with what there was.
            m_announcedIn = false;
            m_remaining = 0;
            return finish(done ? UsbResult::ok : UsbResult::timeout);
        }
        if (served)
            deadline = std::chrono::steady_clock::now() + holdLimit;
        // On a timeout done still tells how many bytes came before it, and the rest stays
        // announced for a later read.
        if (std::chrono::steady_clock::now() >= deadline)
            return finish(UsbResult::timeout);
        // A running scan is asked again and again; so is the watchdog while it is armed.
        if ((m_announcedIn && m_engine->scanActive()) || (m_chip.reg(0x01) & 0x40))
            m_changed.wait_for(lock, std::chrono::milliseconds(kPollMs));
        else
            m_changed.wait_until(lock, deadline);
    }
}

// Stores the bytes at once and never waits, so the timeout goes unused. Without an announced OUT
// transfer and a writable port selected it stalls, and the stall halts the endpoint.
UsbResult VirtualScanner::bulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, uint32_t& done, uint32_t)
{
    unplugWhenFileAppears();
    std::lock_guard lock(m_mutex);
    faultCheck();
    done = 0;
    LoggedRequest entry;
    entry.kind = LoggedRequest::Kind::bulkOut;
    entry.endpoint = endpoint;
    entry.length = length;
    UsbResult result = UsbResult::ok;
    if (!m_connected) {
        result = UsbResult::noDevice;
    } else if (endpoint != kBulkOutEndpoint || m_configuration == 0 || m_halted[endpoint] || !m_announcedOut ||
               (m_port != Port::dramWrite && m_port != Port::sramWrite && m_port != Port::blockPort)) {
        result = UsbResult::stall;
    } else if (m_failBulk) {
        --m_failBulk;
        result = m_failResult;
    } else {
        // The announced bytes go to memory; the fill up to a whole packet is ignored.
        const uint32_t taken = std::min(length, m_remaining);
        for (uint32_t i = 0; i < taken; ++i) {
            if (m_port != Port::sramWrite)
                m_dram[m_dramPointer++ % kDramBytes] = data[i];
            else
                m_sram[m_sramPointer++ % kSramBytes] = data[i];
        }
        m_remaining -= taken;
        if (m_remaining == 0)
            m_announcedOut = false;
        done = length;
    }
    entry.done = done;
    entry.result = result;
    log(std::move(entry));
    if (result == UsbResult::stall)
        m_halted[endpoint] = true;
    return result;
}

// Lifts only the halt; the announced transfer and the memory pointers stay where they were.
UsbResult VirtualScanner::clearHalt(uint8_t endpoint)
{
    std::lock_guard lock(m_mutex);
    if (!m_connected)
        return UsbResult::noDevice;
    m_halted[endpoint] = false;
    return UsbResult::ok;
}

// The endpoint is ignored: bulkIn() is the only transfer that waits, so one counter serves.
void VirtualScanner::abortEndpoint(uint8_t)
{
    std::lock_guard lock(m_mutex);
    ++m_abortGeneration;
    m_changed.notify_all();
}

void VirtualScanner::setScanEngine(std::unique_ptr<ScanEngine> engine)
{
    std::lock_guard lock(m_mutex);
    // A null engine becomes an IdleEngine, because m_engine is used everywhere without a null
    // check.
    m_engine = engine ? std::move(engine) : std::make_unique<IdleEngine>();
    m_changed.notify_all();
}

// The callback runs with the mutex held, so it must not call back into this object's public
// methods, which lock it too.
void VirtualScanner::withEngine(const std::function<void(ScanEngine&)>& use)
{
    std::lock_guard lock(m_mutex);
    use(*m_engine);
    m_changed.notify_all();
}

ScannerConfig VirtualScanner::scannerConfig() const
{
    std::lock_guard lock(m_mutex);
    return m_config;
}

void VirtualScanner::setUsb11(bool usb11)
{
    std::lock_guard lock(m_mutex);
    m_config.usb11 = usb11;
}

void VirtualScanner::setFilmAdapter(bool attached)
{
    std::lock_guard lock(m_mutex);
    m_config.filmAdapter = attached;
    m_chip.setFilmAdapter(attached);
}

void VirtualScanner::setButtonsPressed(uint8_t mask)
{
    std::lock_guard lock(m_mutex);
    m_chip.setButtonsPressed(mask);
}

// Clears registers, both memories, the port, any transfer and the configuration, and aborts a held
// read. The plug state, the settings and any faults in force stay.
void VirtualScanner::powerCycle()
{
    std::lock_guard lock(m_mutex);
    m_chip.powerOn();
    m_usbRegs.fill(0);
    m_usbRegs[kUsbControlWriteStatus] = 0x01;
    std::fill(m_dram.begin(), m_dram.end(), 0);
    std::fill(m_sram.begin(), m_sram.end(), 0);
    m_configuration = 0;
    m_selected = 0;
    m_blockAddress = 0;
    m_port = Port::none;
    m_announcedIn = m_announcedOut = false;
    m_remaining = m_fillerLeft = 0;
    m_halted.fill(false);
    ++m_abortGeneration;
    m_engine->powerCycle();
    m_changed.notify_all();
}

std::string VirtualScanner::glassError() const
{
    std::lock_guard lock(m_mutex);
    return m_glassError;
}

// Lamp and carriage settings exist only in DeviceEngine; with another engine in place these calls
// do nothing.
void VirtualScanner::setLampFailed(LampId lamp, bool failed)
{
    std::lock_guard lock(m_mutex);
    if (auto* engine = dynamic_cast<DeviceEngine*>(m_engine.get()))
        engine->setLampFailed(lamp, failed);
}

void VirtualScanner::setCarriageLocked(bool locked)
{
    std::lock_guard lock(m_mutex);
    if (auto* engine = dynamic_cast<DeviceEngine*>(m_engine.get()))
        engine->setCarriageLocked(locked);
}

void VirtualScanner::setCarriageAwayFromHome(int64_t steps)
{
    std::lock_guard lock(m_mutex);
    if (auto* engine = dynamic_cast<DeviceEngine*>(m_engine.get()))
        engine->setCarriagePosition(steps);
    m_changed.notify_all();
}

uint8_t VirtualScanner::chipRegister(uint8_t reg) const
{
    std::lock_guard lock(m_mutex);
    return m_chip.reg(reg);
}

// Reads as a host request would, engine included, but without the catchUp() that control() makes
// first. chipRegister() gives the stored value alone.
uint8_t VirtualScanner::readChipRegister(uint8_t reg) const
{
    std::lock_guard lock(m_mutex);
    return m_chip.read(reg, *m_engine);
}

uint8_t VirtualScanner::usbRegister(uint8_t reg) const
{
    std::lock_guard lock(m_mutex);
    return readUsbRegister(reg);
}

uint16_t VirtualScanner::frontEndRegister(uint8_t address) const
{
    std::lock_guard lock(m_mutex);
    return m_chip.frontEnd(address);
}

bool VirtualScanner::lampOn() const
{
    std::lock_guard lock(m_mutex);
    return m_chip.lampOn();
}

std::vector<uint8_t> VirtualScanner::dram(uint32_t byteAddress, uint32_t length) const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> bytes(length);
    // The index wraps at the end of memory, as the transfers do, so a range past the end goes on
    // from address 0.
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = m_dram[(size_t(byteAddress) + i) % kDramBytes];
    return bytes;
}

std::vector<uint8_t> VirtualScanner::sram(uint32_t byteAddress, uint32_t length) const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = m_sram[(size_t(byteAddress) + i) % kSramBytes];
    return bytes;
}

void VirtualScanner::fillDram(uint32_t byteAddress, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < bytes.size(); ++i)
        m_dram[(size_t(byteAddress) + i) % kDramBytes] = bytes[i];
}

std::vector<LoggedRequest> VirtualScanner::requestLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log.entries();
}

void VirtualScanner::clearRequestLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void VirtualScanner::loseRegisters()
{
    std::lock_guard lock(m_mutex);
    loseRegistersLocked();
}

void VirtualScanner::setDataStall(bool stalled)
{
    std::lock_guard lock(m_mutex);
    m_dataStall = stalled;
    m_changed.notify_all();
}

// Counts requests, not registers: one request carrying 32 pairs uses up one. A new count replaces
// the old one.
void VirtualScanner::dropControlWrites(unsigned count)
{
    std::lock_guard lock(m_mutex);
    m_dropWrites = count;
}

void VirtualScanner::failBulkTransfers(unsigned count, UsbResult result)
{
    std::lock_guard lock(m_mutex);
    m_failBulk = count;
    m_failResult = result;
}

void VirtualScanner::shortenNextBulkIn(uint32_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_shortIn = bytes;
    m_shortInArmed = true;
}

void VirtualScanner::setBulkWriteBusy(bool busy)
{
    std::lock_guard lock(m_mutex);
    m_bulkWriteBusy = busy;
}

void VirtualScanner::setFaultPlan(const FaultPlan& plan, bool announce)
{
    std::lock_guard lock(m_mutex);
    m_faultTrigger = std::make_unique<FaultTrigger>(plan);
    m_announceFault = announce;
    // The new trigger has not been told of a scan already running, so it must not be told of that
    // scan's place either.
    m_scanToPlace = false;
}

bool VirtualScanner::faultFired() const
{
    std::lock_guard lock(m_mutex);
    return m_faultTrigger && m_faultTrigger->fired();
}

// Plugs the device back in and lifts lasting faults. Registers already lost do not come back; the
// host has to set them up again.
void VirtualScanner::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faultTrigger.reset();
    // A device that was never unplugged keeps its configuration.
    if (!m_connected) {
        m_connected = true;
        m_configuration = 0;  // enumerated afresh
    }
    m_dropWrites = 0;
    m_failBulk = 0;
    m_dataStall = false;
    m_bulkWriteBusy = false;
    if (auto* engine = dynamic_cast<DeviceEngine*>(m_engine.get())) {
        engine->setStuckMotor(false);
        engine->setCarriageLocked(false);
        for (LampId lamp : {LampId::flatbed, LampId::transparency, LampId::infrared})
            engine->setLampFailed(lamp, false);
    }
    m_changed.notify_all();
}

// Called with the mutex held at the start of each control and bulk transfer. The scan's place is
// passed on first, so the trigger knows it when it counts this request.
void VirtualScanner::faultCheck()
{
    if (!m_faultTrigger)
        return;
    placeScan();
    if (!m_faultTrigger->request())
        return;
    const FaultPlan& plan = m_faultTrigger->plan();
    if (m_announceFault)
        std::fprintf(stderr, "virtual USB: fault %s comes now\n", DescribeFaultPlan(plan).c_str());
    bringOnFault(plan.kind, plan.count);
}

// Tells the trigger once per scan whether it runs over glass or film, as soon as the engine knows;
// until then it tries again at each call. Both callers have already checked that m_faultTrigger is
// set.
void VirtualScanner::placeScan()
{
    if (!m_scanToPlace)
        return;
    const ScanEngine::ScanPlace place = m_engine->scanPlace();
    if (place == ScanEngine::ScanPlace::unknown)
        return;
    m_scanToPlace = false;
    m_faultTrigger->scanPlaced(place == ScanEngine::ScanPlace::glassOrFilm);
}

// Puts a fault in force with the mutex held. A count of 0 stands for UINT_MAX, in practice without
// end. Motor, lamp and carriage faults need a DeviceEngine and are skipped with any other.
void VirtualScanner::bringOnFault(FaultKind kind, uint32_t count)
{
    auto* engine = dynamic_cast<DeviceEngine*>(m_engine.get());
    switch (kind) {
    case FaultKind::unplug:
        m_connected = false;
        break;
    case FaultKind::dropWrites:
        m_dropWrites = count ? count : UINT_MAX;
        break;
    case FaultKind::bulkError:
        m_failBulk = count ? count : UINT_MAX;
        m_failResult = UsbResult::ioError;
        break;
    case FaultKind::stuckMotor:
        if (engine)
            engine->setStuckMotor(true);
        break;
    case FaultKind::lampFailed:
        if (engine) {
            engine->setLampFailed(LampId::flatbed, true);
            engine->setLampFailed(LampId::transparency, true);
        }
        break;
    case FaultKind::loseRegisters:
        loseRegistersLocked();
        break;
    case FaultKind::dataStall:
        m_dataStall = true;
        break;
    case FaultKind::carriageLocked:
        if (engine)
            engine->setCarriageLocked(true);
        break;
    }
    m_changed.notify_all();
}

// Takes the scan's shape from the registers at the moment it starts. The line size is kept even
// without a fault plan, so a plan set during the scan can still count lines from then on.
void VirtualScanner::noteScanStart()
{
    const ScanFormat format = ReadScanFormat(m_chip);
    m_scanLineBytes = format.lineBytes;
    m_scanBytesPending = 0;
    if (!m_faultTrigger)
        return;
    ScanWindow window;
    window.standing = !(m_chip.reg(0x6B) & 0x80);
    window.xDpi = format.xDpi;
    window.pixels = format.pixels;
    window.firstPosition = format.firstPosition;
    window.lines = format.programmedLines;
    m_faultTrigger->scanStarted(window);
    m_scanToPlace = true;
}

// Turns bytes sent into whole lines and carries the remainder. With 1000-byte lines and reads of
// 512, the first read completes no line; the second makes 1024, which is one line with 24 bytes
// carried over.
void VirtualScanner::noteLinesSent(size_t bytes)
{
    if (!m_faultTrigger || m_scanLineBytes == 0)
        return;
    placeScan();  // lines that come have begun: where is known now
    m_scanBytesPending += bytes;
    const uint64_t lines = m_scanBytesPending / m_scanLineBytes;
    m_scanBytesPending %= m_scanLineBytes;
    // This only tells the trigger; a fault that falls due on a line comes on at the next request,
    // in faultCheck().
    if (lines)
        m_faultTrigger->linesSent(lines);
}

void VirtualScanner::unplug()
{
    std::lock_guard lock(m_mutex);
    m_connected = false;
    m_changed.notify_all();
}

// Locks twice, with the file check in between, so that a slow file system does not hold up other
// threads. The caller must not hold the mutex.
void VirtualScanner::unplugWhenFileAppears()
{
    std::string file;
    {
        std::lock_guard lock(m_mutex);
        file = m_config.unplugFile;
    }
    std::error_code error;
    // The error_code form does not throw; a path that cannot be examined counts as absent, and the
    // device stays plugged in.
    if (file.empty() || !std::filesystem::exists(file, error))
        return;
    std::lock_guard lock(m_mutex);
    m_config.unplugFile.clear();  // once: after a plugBack() the device stays plugged
    m_connected = false;
    m_changed.notify_all();
}

// Registers and memories are as they were before the unplugging; only the configuration has to be
// chosen again.
void VirtualScanner::plugBack()
{
    std::lock_guard lock(m_mutex);
    m_connected = true;
    m_configuration = 0;  // enumerated afresh
}

} // namespace sim
