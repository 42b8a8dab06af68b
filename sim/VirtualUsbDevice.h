// A USB device that lives in this process: what the virtual backend of the IOKit USB stand-in
// needs of it (descriptors, configuration, control and bulk transfers). It knows nothing of
// IOKit; results are its own codes, which the backend turns into IOReturn values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class UsbResult {
    ok,
    stall,     // the device refused the request or the transfer (a STALL handshake)
    noDevice,  // unplugged
    aborted,   // the transfer was cancelled (by the device or by the host)
    timeout,   // nothing came within the time allowed
    ioError,   // the transfer failed on the bus
};

struct UsbSetup {
    uint8_t bmRequestType = 0;
    uint8_t bRequest = 0;
    uint16_t wValue = 0;
    uint16_t wIndex = 0;
    uint16_t wLength = 0;
};

struct UsbEndpoint {
    uint8_t address = 0;     // bit 7 set = IN
    uint8_t attributes = 0;  // transfer type in bits 1..0 (2 = bulk)
    uint16_t maxPacket = 0;
    uint8_t interval = 0;
};

struct UsbInterface {
    uint8_t number = 0;
    uint8_t alternate = 0;
    uint8_t interfaceClass = 0;
    uint8_t subClass = 0;
    uint8_t protocol = 0;
    std::vector<UsbEndpoint> endpoints;
};

struct UsbConfiguration {
    uint8_t value = 1;
    uint8_t attributes = 0xC0;  // self-powered
    uint8_t maxPower = 0;       // in units of 2 mA
    std::vector<UsbInterface> interfaces;
};

struct UsbDeviceInfo {
    uint16_t usbRelease = 0x0200;
    uint8_t deviceClass = 0;
    uint8_t subClass = 0;
    uint8_t protocol = 0;
    uint8_t maxPacket0 = 64;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t deviceRelease = 0x0100;
    bool highSpeed = true;
    // String descriptors 1 and 2 (none when empty), in US English.
    std::string manufacturer;
    std::string productName;
    std::vector<UsbConfiguration> configurations;
};

class VirtualUsbDevice {
public:
    virtual ~VirtualUsbDevice() = default;

    virtual UsbDeviceInfo info() const = 0;
    virtual bool connected() const = 0;

    // Bus reset: the device returns to its unconfigured state (its other state stays).
    virtual UsbResult reset() = 0;
    // 0 unconfigures the device; any other value must be one of its configurations.
    virtual UsbResult setConfiguration(uint8_t value) = 0;
    virtual uint8_t configuration() const = 0;

    // A control transfer on the default pipe; data holds wLength bytes (sent for OUT, filled
    // for IN); done receives the bytes moved in the data stage.
    virtual UsbResult control(const UsbSetup& setup, uint8_t* data, uint32_t& done) = 0;
    // Bulk transfers; timeoutMs 0 waits as long as the device holds the transfer.
    virtual UsbResult bulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, uint32_t& done,
                             uint32_t timeoutMs) = 0;
    virtual UsbResult bulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, uint32_t& done,
                              uint32_t timeoutMs) = 0;
    // The host gives up the transfers pending on one endpoint: they end with `aborted`.
    virtual void abortEndpoint(uint8_t endpoint) = 0;
    // CLEAR_FEATURE(ENDPOINT_HALT): an endpoint that stalled takes transfers again.
    virtual UsbResult clearHalt(uint8_t /*endpoint*/) { return UsbResult::ok; }
};

// The standard descriptors of a device, as the bus would carry them.
std::vector<uint8_t> DeviceDescriptorBytes(const UsbDeviceInfo& info);
std::vector<uint8_t> ConfigurationDescriptorBytes(const UsbConfiguration& configuration);
// String descriptor index (0: the language list); empty when the device has no such string.
std::vector<uint8_t> StringDescriptorBytes(const UsbDeviceInfo& info, uint8_t index);

} // namespace sim
