// The Velmora 5710K as a USB device: its descriptors (one configuration, one interface with a
// bulk-out and a bulk-in endpoint), the GL843's vendor requests, the USB controller's
// registers, the chip register file, DRAM and SRAM behind their ports, bulk headers and bulk
// transfers. Motors and scan data belong to the ScanEngine plugged into it.
//
// Its state (registers, lamp, carriage, memories) lives as long as the object, across opens
// and configurations, as a powered device's does; powerCycle() starts it afresh. Thread-safe:
// control requests may come while a bulk-in waits.
#pragma once

#include "sim/ChipRegisters.h"
#include "sim/FaultPlan.h"
#include "sim/FilmHolder.h"
#include "sim/Glass.h"
#include "sim/Lamp.h"
#include "sim/RequestLog.h"
#include "sim/ScanEngine.h"
#include "sim/VelmoraUsbIds.h"
#include "sim/VirtualUsbDevice.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct ScannerConfig {
    uint16_t vendor = kVelmoraVendorId;
    uint16_t product = kVelmoraProductId;
    bool usb11 = false;       // a full-speed connection: 64-byte packets, USB register 0x00 bit 3
    bool filmAdapter = false;
    // A bulk-in that the device holds (nothing announced, or no scan data yet) ends with a
    // time-out once this long passes without data, so a host waiting without a limit cannot
    // hang for ever.
    uint32_t holdLimitMs = 10000;
    // What lies on the glass: a built-in scene, or the PNG file `glassImage` at `glassImageDpi`
    // (when it cannot be read, the scene, with the reason in glassError()).
    Scene scene = Scene::chart;
    std::string glassImage = {};
    double glassImageDpi = 300;
    // What lies in the film adapter: a built-in film scene (BuiltInFilm: "negative35",
    // "positive35", "slides", "negative120", ...), its strips laid out as `filmLayout` says and
    // each frame exposed `filmExposureStops` over or under (FilmSceneOptions).
    std::string film = "negative35";
    StripLayout filmLayout = {};
    std::vector<double> filmExposureStops = {};
    // The product string the device describes itself with (string descriptor 2).
    std::string productName = "Velmora 5710K (virtual)";
    // The sensor's noise as a share of a real sensor's (0: a scan repeats exactly).
    double sensorNoise = 0;
    // A file whose appearance pulls the cable: once it exists, the next transfer finds the device
    // unplugged (for tests that drive a program from outside it). Empty: none.
    std::string unplugFile = {};
};

class VirtualScanner final : public VirtualUsbDevice {
public:
    static constexpr uint8_t kBulkOutEndpoint = 0x01;
    static constexpr uint8_t kBulkInEndpoint = 0x82;
    static constexpr uint32_t kDramBytes = 8u << 20;
    static constexpr uint32_t kSramBytes = 128u << 10;  // 64 K words

    explicit VirtualScanner(ScannerConfig config = {});
    ~VirtualScanner() override;

    // VirtualUsbDevice
    UsbDeviceInfo info() const override;
    bool connected() const override;
    UsbResult reset() override;
    UsbResult setConfiguration(uint8_t value) override;
    uint8_t configuration() const override;
    UsbResult control(const UsbSetup& setup, uint8_t* data, uint32_t& done) override;
    UsbResult bulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, uint32_t& done, uint32_t timeoutMs) override;
    UsbResult bulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, uint32_t& done,
                      uint32_t timeoutMs) override;
    void abortEndpoint(uint8_t endpoint) override;
    // A bulk endpoint that stalled stays halted, stalling every transfer, until cleared.
    UsbResult clearHalt(uint8_t endpoint) override;

    // The model, for tests and for the scan engine's owner.
    // A DeviceEngine by default; null puts an IdleEngine in.
    void setScanEngine(std::unique_ptr<ScanEngine> engine);
    // Runs `use` on the engine with the model's lock held (fault hooks, positions).
    void withEngine(const std::function<void(ScanEngine&)>& use);
    void setUsb11(bool usb11);
    void setFilmAdapter(bool attached);
    void setButtonsPressed(uint8_t mask);  // bits 0..3
    void powerCycle();
    // Why the configured image could not serve as the glass; empty when it did (or none was set).
    std::string glassError() const;
    ScannerConfig scannerConfig() const;
    // Faults of the default engine (none with another engine): a lamp that fails, a locked
    // carriage, a carriage resting away from home (steps from home).
    void setLampFailed(LampId lamp, bool failed);
    void setCarriageLocked(bool locked);
    void setCarriageAwayFromHome(int64_t steps);

    uint8_t chipRegister(uint8_t reg) const;      // as stored
    uint8_t readChipRegister(uint8_t reg) const;  // as the host reads it (computed registers)
    uint8_t usbRegister(uint8_t reg) const;
    uint16_t frontEndRegister(uint8_t address) const;
    bool lampOn() const;
    std::vector<uint8_t> dram(uint32_t byteAddress, uint32_t length) const;
    std::vector<uint8_t> sram(uint32_t byteAddress, uint32_t length) const;
    void fillDram(uint32_t byteAddress, const std::vector<uint8_t>& bytes);

    std::vector<LoggedRequest> requestLog() const;
    void clearRequestLog();

    // Faults.
    void loseRegisters();                      // a chip reset: registers cleared, 0x41 bit 7 clear
    void dropControlWrites(unsigned count);    // the next writes are not taken (0x20 bit 0 clear)
    void failBulkTransfers(unsigned count, UsbResult result = UsbResult::ioError);
    void shortenNextBulkIn(uint32_t bytes);    // the next bulk-in ends early with a short packet
    void setBulkWriteBusy(bool busy);          // USB register 0x18 bits 2 and 3 stay set
    void unplug();                             // every call answers noDevice, waits end
    void plugBack();
    // The scan data stop coming: a bulk read of them waits for as long as the host lets it.
    void setDataStall(bool stalled);
    // A fault the device brings on by itself when the plan's trigger is met (once); announced
    // on standard error when `announce`.
    void setFaultPlan(const FaultPlan& plan, bool announce = false);
    bool faultFired() const;
    // Every fault off (the device plugged back in, writes and transfers taken, motor, lamps and
    // data well) and the plan dropped.
    void clearFaults();

private:
    enum class Port : uint8_t { none, dramRead, dramWrite, sramRead, sramWrite, blockPort };

    UsbResult vendorOut(const UsbSetup& setup, const uint8_t* data);
    UsbResult vendorIn(const UsbSetup& setup, uint8_t* data);
    UsbResult standardRequest(const UsbSetup& setup, uint8_t* data, uint32_t& done);
    void selectRegister(uint8_t reg);
    void writeChip(uint8_t reg, uint8_t value);
    void writeUsbRegister(uint8_t reg, const uint8_t* bytes, size_t count);
    uint8_t readUsbRegister(uint8_t reg) const;
    void announce(const uint8_t* header);
    void cancelTransfer();
    size_t serveIn(uint8_t* data, size_t length);  // bytes available now
    void log(LoggedRequest entry) { m_log.add(std::move(entry)); }
    // What the device did by itself since the host last asked: the lamp's time-out, and the
    // chip's watchdog (0x01 bit 6), which resets the chip when the host has been silent for
    // 0x1E bits 7-4 times 30 seconds.
    void catchUp();
    void loseRegistersLocked();
    // The fault plan's look at each request, and what it follows: scans, where their lines
    // begin, the lines sent.
    void faultCheck();
    void placeScan();
    void bringOnFault(FaultKind kind, uint32_t count);
    void noteScanStart();
    void noteLinesSent(size_t bytes);
    uint16_t packetSize() const { return m_config.usb11 ? 64 : 512; }
    // The configuration's unplug file appeared: unplugged, as unplug() does (called unlocked).
    void unplugWhenFileAppears();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    ScannerConfig m_config;
    std::string m_glassError;
    std::unique_ptr<ScanEngine> m_engine;
    ChipRegisters m_chip;
    std::array<uint8_t, 256> m_usbRegs{};
    std::vector<uint8_t> m_dram;
    std::vector<uint8_t> m_sram;
    RequestLog m_log;

    bool m_connected = true;
    uint8_t m_configuration = 0;
    uint8_t m_selected = 0;
    Port m_port = Port::none;
    uint32_t m_dramPointer = 0;
    uint32_t m_sramPointer = 0;
    uint32_t m_blockAddress = 0;  // word address of the block port

    // The bulk transfer the last header announced.
    bool m_announcedIn = false;
    bool m_announcedOut = false;
    uint32_t m_remaining = 0;
    uint32_t m_fillerLeft = 0;   // DRAM reads start with two filler bytes
    uint64_t m_cancelGeneration = 0;
    uint64_t m_abortGeneration = 0;

    unsigned m_dropWrites = 0;
    unsigned m_failBulk = 0;
    UsbResult m_failResult = UsbResult::ioError;
    uint32_t m_shortIn = 0;
    bool m_shortInArmed = false;
    bool m_bulkWriteBusy = false;
    bool m_dataStall = false;
    std::array<bool, 256> m_halted{};  // by endpoint address
    double m_lastAccess = 0;  // device time of the host's last request

    std::unique_ptr<FaultTrigger> m_faultTrigger;
    bool m_announceFault = false;
    bool m_scanToPlace = false;       // a scan started whose lines have not been placed yet
    uint32_t m_scanLineBytes = 0;
    uint64_t m_scanBytesPending = 0;  // bytes of a line not yet whole
};

} // namespace sim
