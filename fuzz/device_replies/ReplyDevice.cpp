/*
 * Cuts one byte string into a control stream and a bulk stream and serves them as the answers of a
 * USB device. Control and bulk reads draw on them through Replies::take, each stream from its own
 * position, while standard requests are answered from what info builds and cost no input. Replies
 * and ReplyDevice each have a mutex of their own, and no method holds both at once.
 */
#include "fuzz/device_replies/ReplyDevice.h"

#include "sim/VelmoraUsbIds.h"

#include <algorithm>
#include <cstring>

namespace fuzzdevice {

Replies::Replies(const uint8_t* data, size_t size)
{
    // The stated length is cut to what follows the two header bytes: 05 00 AA BB states 5, but 2
    // bytes are left, so both go to control and the bulk stream is empty.
    const size_t n = size >= 2 ? std::min<size_t>(size - 2, data[0] | (data[1] << 8)) : 0;
    if (size >= 2) {
        m_control.assign(data + 2, data + 2 + n);
        m_bulk.assign(data + 2 + n, data + size);
    }
}

bool Replies::take(bool bulk, uint8_t* out, size_t n)
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t>& stream = bulk ? m_bulk : m_control;
    size_t& at = bulk ? m_bulkAt : m_controlAt;
    // The position never passes the end, so the subtraction cannot wrap. A read that asks too much
    // also drops the rest: with 3 bytes left, a read of 4 fails, and so does a read of 1 after it.
    if (stream.size() - at < n) {
        at = stream.size();
        return false;
    }
    std::memcpy(out, stream.data() + at, n);
    at += n;
    return true;
}

sim::UsbDeviceInfo ReplyDevice::info() const
{
    sim::UsbDeviceInfo device;
    device.vendor = sim::kVelmoraVendorId;
    device.product = sim::kVelmoraProductId;
    device.productName = "fuzzed replies";
    sim::UsbInterface interface;
    interface.interfaceClass = 0xFF;
    interface.endpoints = {{0x01, 0x02, 512, 0}, {0x82, 0x02, 512, 0}};
    sim::UsbConfiguration configuration;
    configuration.interfaces.push_back(interface);
    device.configurations.push_back(configuration);
    return device;
}

sim::UsbResult ReplyDevice::reset()
{
    std::lock_guard lock(m_mutex);
    m_configuration = 0;
    return sim::UsbResult::ok;
}

sim::UsbResult ReplyDevice::setConfiguration(uint8_t value)
{
    std::lock_guard lock(m_mutex);
    if (value > 1)
        return sim::UsbResult::stall;
    m_configuration = value;
    return sim::UsbResult::ok;
}

uint8_t ReplyDevice::configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_configuration;
}

sim::UsbResult ReplyDevice::standard(const sim::UsbSetup& setup, uint8_t* data, uint32_t& done)
{
    const sim::UsbDeviceInfo device = info();
    std::vector<uint8_t> bytes;
    if (setup.bRequest == 0x06 && (setup.wValue >> 8) == 1)
        bytes = sim::DeviceDescriptorBytes(device);
    else if (setup.bRequest == 0x06 && (setup.wValue >> 8) == 2 && (setup.wValue & 0xFF) == 0)
        bytes = sim::ConfigurationDescriptorBytes(device.configurations[0]);
    else if (setup.bRequest == 0x06 && (setup.wValue >> 8) == 3)
        bytes = sim::StringDescriptorBytes(device, uint8_t(setup.wValue));
    else if (setup.bRequest == 0x09)
        return setConfiguration(uint8_t(setup.wValue));
    if (bytes.empty())
        return sim::UsbResult::stall;
    // A host may ask for just the first 9 bytes of a configuration to learn its full length, so
    // the answer is cut to wLength.
    done = std::min<uint32_t>(setup.wLength, uint32_t(bytes.size()));
    std::memcpy(data, bytes.data(), done);
    return sim::UsbResult::ok;
}

sim::UsbResult ReplyDevice::control(const sim::UsbSetup& setup, uint8_t* data, uint32_t& done)
{
    done = 0;
    if ((setup.bmRequestType & 0x60) == 0)
        return standard(setup, data, done);
    if (!(setup.bmRequestType & 0x80)) {
        done = setup.wLength;  // every write is taken
        return sim::UsbResult::ok;
    }
    // Answered before take, so that these reads don't shift the control stream; Recorder leaves
    // them out of its file too, and the two must agree.
    if (setup.wValue == 0x8E && setup.wIndex == 0x20 && setup.wLength == 1) {
        data[0] = 0x01;  // the check after a write: taken
        done = 1;
        return sim::UsbResult::ok;
    }
    if (!m_replies.take(false, data, setup.wLength))
        return sim::UsbResult::noDevice;
    done = setup.wLength;
    return sim::UsbResult::ok;
}

sim::UsbResult ReplyDevice::bulkIn(uint8_t, uint8_t* data, uint32_t length, uint32_t& done, uint32_t)
{
    done = 0;
    uint8_t head[3];
    if (!m_replies.take(true, head, sizeof head))
        return sim::UsbResult::noDevice;
    static constexpr sim::UsbResult kResults[8] = {sim::UsbResult::ok,    sim::UsbResult::ok,      sim::UsbResult::ok,
                                                   sim::UsbResult::ok,    sim::UsbResult::stall,   sim::UsbResult::ioError,
                                                   sim::UsbResult::timeout, sim::UsbResult::aborted};
    const sim::UsbResult result = kResults[head[0] & 7];
    // Data beyond the driver's length stays in the stream: head 00 00 02 states 512 bytes, and a
    // read of 64 leaves 448, which the next call starts to read as its head.
    const uint32_t n = std::min<uint32_t>(length, uint32_t(head[1] | (head[2] << 8)));
    // A failed result costs only the three head bytes; its stated length is ignored and done stays
    // 0.
    if (result != sim::UsbResult::ok)
        return result;
    if (!m_replies.take(true, data, n))
        return sim::UsbResult::noDevice;
    done = n;
    return sim::UsbResult::ok;
}

sim::UsbResult ReplyDevice::bulkOut(uint8_t, const uint8_t*, uint32_t length, uint32_t& done, uint32_t)
{
    done = length;
    return sim::UsbResult::ok;
}

} // namespace fuzzdevice
