/*
 * Serialises the USB device, configuration and string descriptors into the byte layout a host
 * reads during enumeration. Each function builds a fresh vector from the plain structs it is given
 * and keeps no state, so one input gives the same bytes on each call. The virtual scanner's
 * standard request handler calls them and cuts the result to the length the host asked for.
 */
#include "sim/VirtualUsbDevice.h"

namespace sim {

namespace {
// Low byte first, as USB wants its 16-bit fields: 0x5710 goes out as 0x10, 0x57.
void put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
} // namespace

std::vector<uint8_t> DeviceDescriptorBytes(const UsbDeviceInfo& info)
{
    std::vector<uint8_t> out;
    out.push_back(18);
    out.push_back(1);  // DEVICE
    put16(out, info.usbRelease);
    out.push_back(info.deviceClass);
    out.push_back(info.subClass);
    out.push_back(info.protocol);
    out.push_back(info.maxPacket0);
    put16(out, info.vendor);
    put16(out, info.product);
    put16(out, info.deviceRelease);
    out.push_back(info.manufacturer.empty() ? 0 : 1);
    out.push_back(info.productName.empty() ? 0 : 2);
    out.push_back(0);  // no serial number
    out.push_back(uint8_t(info.configurations.size()));
    return out;
}

std::vector<uint8_t> ConfigurationDescriptorBytes(const UsbConfiguration& configuration)
{
    std::vector<uint8_t> out;
    out.push_back(9);
    out.push_back(2);  // CONFIGURATION
    put16(out, 0);     // total length, filled in below
    // Alternate settings share their interface's number, so only setting 0 counts as an interface;
    // each setting still gets its own descriptor below.
    uint8_t interfaceCount = 0;
    for (const UsbInterface& interface : configuration.interfaces)
        if (interface.alternate == 0)
            ++interfaceCount;
    out.push_back(interfaceCount);
    out.push_back(configuration.value);
    out.push_back(0);
    out.push_back(configuration.attributes);
    out.push_back(configuration.maxPower);
    for (const UsbInterface& interface : configuration.interfaces) {
        out.push_back(9);
        out.push_back(4);  // INTERFACE
        out.push_back(interface.number);
        out.push_back(interface.alternate);
        out.push_back(uint8_t(interface.endpoints.size()));
        out.push_back(interface.interfaceClass);
        out.push_back(interface.subClass);
        out.push_back(interface.protocol);
        out.push_back(0);
        for (const UsbEndpoint& endpoint : interface.endpoints) {
            out.push_back(7);
            out.push_back(5);  // ENDPOINT
            out.push_back(endpoint.address);
            out.push_back(endpoint.attributes);
            put16(out, endpoint.maxPacket);
            out.push_back(endpoint.interval);
        }
    }
    // The length covers the whole tree: one interface with three endpoints makes 9 + 9 + 3 * 7 =
    // 39 bytes.
    out[2] = uint8_t(out.size());
    out[3] = uint8_t(out.size() >> 8);
    return out;
}

std::vector<uint8_t> StringDescriptorBytes(const UsbDeviceInfo& info, uint8_t index)
{
    if (index == 0)
        return {4, 3, 0x09, 0x04};  // US English
    const std::string* text = index == 1 ? &info.manufacturer : index == 2 ? &info.productName : nullptr;
    if (!text || text->empty())
        return {};
    std::vector<uint8_t> out{0, 3};
    for (char c : *text) {
        // Stops at 254 bytes, 2 of header and 126 characters, so the size still fits the one
        // length byte.
        if (out.size() + 2 > 254)
            break;
        put16(out, uint8_t(c));  // the names are plain ASCII
    }
    out[0] = uint8_t(out.size());
    return out;
}

} // namespace sim
