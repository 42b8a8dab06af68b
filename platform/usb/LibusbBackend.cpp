// The libusb backend: real USB devices. Without USB access (no bus, no permission) it simply
// finds nothing. Bulk transfers go asynchronously, so AbortPipe can cancel one in flight.
#include "platform/usb/UsbDevice.h"

#include <libusb-1.0/libusb.h>

#include <map>
#include <string>

namespace platform::usb {

namespace {

libusb_context* context()
{
    static libusb_context* ctx = [] {
        libusb_context* made = nullptr;
        return libusb_init(&made) == LIBUSB_SUCCESS ? made : nullptr;
    }();
    return ctx;
}

IOReturn resultFromLibusb(int error)
{
    switch (error) {
    case LIBUSB_SUCCESS:
        return kIOReturnSuccess;
    case LIBUSB_ERROR_ACCESS:
        return kIOReturnNotPrivileged;
    case LIBUSB_ERROR_NO_DEVICE:
        return kIOReturnNoDevice;
    case LIBUSB_ERROR_NOT_FOUND:
        return kIOReturnNotFound;
    case LIBUSB_ERROR_BUSY:
        return kIOReturnExclusiveAccess;
    case LIBUSB_ERROR_TIMEOUT:
        return kIOUSBTransactionTimeout;
    case LIBUSB_ERROR_OVERFLOW:
        return kIOReturnOverrun;
    case LIBUSB_ERROR_PIPE:
        return kIOUSBPipeStalled;
    case LIBUSB_ERROR_INTERRUPTED:
        return kIOReturnAborted;
    case LIBUSB_ERROR_NO_MEM:
        return kIOReturnNoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return kIOReturnUnsupported;
    case LIBUSB_ERROR_INVALID_PARAM:
        return kIOReturnBadArgument;
    default:
        return kIOReturnNotResponding;
    }
}

IOReturn resultFromStatus(libusb_transfer_status status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return kIOReturnSuccess;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return kIOUSBTransactionTimeout;
    case LIBUSB_TRANSFER_CANCELLED:
        return kIOReturnAborted;
    case LIBUSB_TRANSFER_STALL:
        return kIOUSBPipeStalled;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return kIOReturnNoDevice;
    case LIBUSB_TRANSFER_OVERFLOW:
        return kIOReturnOverrun;
    default:
        return kIOReturnNotResponding;
    }
}

DeviceInfo describe(libusb_device* device)
{
    DeviceInfo info;
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(device, &d) != LIBUSB_SUCCESS)
        return info;
    info.usbRelease = d.bcdUSB;
    info.deviceClass = d.bDeviceClass;
    info.subClass = d.bDeviceSubClass;
    info.protocol = d.bDeviceProtocol;
    info.maxPacket0 = d.bMaxPacketSize0;
    info.vendor = d.idVendor;
    info.product = d.idProduct;
    info.deviceRelease = d.bcdDevice;
    info.highSpeed = libusb_get_device_speed(device) >= LIBUSB_SPEED_HIGH;
    for (uint8_t c = 0; c < d.bNumConfigurations; ++c) {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_config_descriptor(device, c, &config) != LIBUSB_SUCCESS)
            continue;
        sim::UsbConfiguration out;
        out.value = config->bConfigurationValue;
        out.attributes = config->bmAttributes;
        out.maxPower = config->MaxPower;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& interface = config->interface[i];
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const libusb_interface_descriptor& alt = interface.altsetting[a];
                sim::UsbInterface described{alt.bInterfaceNumber, alt.bAlternateSetting, alt.bInterfaceClass,
                                            alt.bInterfaceSubClass, alt.bInterfaceProtocol, {}};
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                    described.endpoints.push_back({ep.bEndpointAddress, ep.bmAttributes, ep.wMaxPacketSize, ep.bInterval});
                }
                out.interfaces.push_back(std::move(described));
            }
        }
        libusb_free_config_descriptor(config);
        info.configurations.push_back(std::move(out));
    }
    return info;
}

class LibusbDevice final : public Device {
public:
    LibusbDevice(libusb_device* device, UInt32 location) : m_device(libusb_ref_device(device)), m_location(location)
    {
        m_info = describe(device);
        setConfigurationBytes(m_info);
    }
    ~LibusbDevice() override
    {
        closeSession();
        libusb_unref_device(m_device);
    }

    DeviceInfo info() const override { return m_info; }
    UInt32 locationID() const override { return m_location; }
    bool present() const override { return true; }
    libusb_device* raw() const { return m_device; }

    IOReturn openSession() override
    {
        std::lock_guard lock(m_mutex);
        if (m_handle)
            return kIOReturnSuccess;
        const int error = libusb_open(m_device, &m_handle);
        if (error != LIBUSB_SUCCESS) {
            m_handle = nullptr;
            return resultFromLibusb(error);
        }
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        return kIOReturnSuccess;
    }
    void closeSession() override
    {
        std::lock_guard lock(m_mutex);
        if (m_handle)
            libusb_close(m_handle);
        m_handle = nullptr;
    }
    IOReturn reset() override { return call([](libusb_device_handle* h) { return libusb_reset_device(h); }); }
    IOReturn setConfiguration(UInt8 value) override
    {
        return call([value](libusb_device_handle* h) { return libusb_set_configuration(h, value ? int(value) : -1); });
    }
    UInt8 configuration() override
    {
        int value = 0;
        call([&value](libusb_device_handle* h) { return libusb_get_configuration(h, &value); });
        return UInt8(value);
    }
    IOReturn claimInterface(UInt8 number) override
    {
        return call([number](libusb_device_handle* h) { return libusb_claim_interface(h, number); });
    }
    void unclaimInterface(UInt8 number) override
    {
        call([number](libusb_device_handle* h) { return libusb_release_interface(h, number); });
    }
    IOReturn control(const Setup& s, void* data, UInt32& done, UInt32 timeoutMs) override
    {
        done = 0;
        libusb_device_handle* h = handle();
        if (!h)
            return kIOReturnNotOpen;
        const int moved = libusb_control_transfer(h, s.bmRequestType, s.bRequest, s.wValue, s.wIndex,
                                                  static_cast<unsigned char*>(data), s.wLength, timeoutMs);
        if (moved < 0)
            return resultFromLibusb(moved);
        done = UInt32(moved);
        return kIOReturnSuccess;
    }
    IOReturn bulk(UInt8 endpoint, void* data, UInt32 length, UInt32& done, UInt32 timeoutMs) override
    {
        done = 0;
        libusb_device_handle* h = handle();
        if (!h)
            return kIOReturnNotOpen;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer)
            return kIOReturnNoMemory;
        int completed = 0;
        libusb_fill_bulk_transfer(transfer, h, endpoint, static_cast<unsigned char*>(data), int(length),
                                  [](libusb_transfer* t) { *static_cast<int*>(t->user_data) = 1; }, &completed,
                                  timeoutMs);
        {
            std::lock_guard lock(m_mutex);
            m_inFlight.emplace(endpoint, transfer);
        }
        IOReturn result = resultFromLibusb(libusb_submit_transfer(transfer));
        if (result == kIOReturnSuccess) {
            while (!completed)
                if (libusb_handle_events_completed(context(), &completed) != LIBUSB_SUCCESS)
                    libusb_cancel_transfer(transfer);
            result = resultFromStatus(transfer->status);
            done = UInt32(transfer->actual_length);
        }
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_inFlight.lower_bound(endpoint); it != m_inFlight.end() && it->first == endpoint; ++it)
                if (it->second == transfer) {
                    m_inFlight.erase(it);
                    break;
                }
        }
        libusb_free_transfer(transfer);
        return result;
    }
    void abort(UInt8 endpoint) override
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_inFlight.lower_bound(endpoint); it != m_inFlight.end() && it->first == endpoint; ++it)
            libusb_cancel_transfer(it->second);
    }
    IOReturn clearStall(UInt8 endpoint) override
    {
        return call([endpoint](libusb_device_handle* h) { return libusb_clear_halt(h, endpoint); });
    }

private:
    libusb_device_handle* handle()
    {
        std::lock_guard lock(m_mutex);
        return m_handle;
    }
    template <typename F>
    IOReturn call(F&& f)
    {
        libusb_device_handle* h = handle();
        if (!h)
            return kIOReturnNotOpen;
        return resultFromLibusb(f(h));
    }

    libusb_device* m_device;
    UInt32 m_location;
    DeviceInfo m_info;
    std::mutex m_mutex;
    libusb_device_handle* m_handle = nullptr;
    std::multimap<UInt8, libusb_transfer*> m_inFlight;
};

UInt32 locationOf(libusb_device* device)
{
    // As IOKit numbers locations: the bus in the top byte, then one nibble per hub port.
    uint8_t ports[7] = {};
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    UInt32 location = UInt32(libusb_get_bus_number(device)) << 24;
    for (int i = 0; i < depth && i < 6; ++i)
        location |= UInt32(ports[i] & 0x0F) << (20 - 4 * i);
    return location;
}

} // namespace

std::vector<DevicePtr> EnumerateLibusbDevices()
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<LibusbDevice>> known;
    std::vector<DevicePtr> devices;
    libusb_context* ctx = context();
    if (!ctx)
        return devices;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    if (count < 0)
        return devices;
    std::lock_guard lock(mutex);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list[i];
        const std::string key = std::to_string(libusb_get_bus_number(device)) + ":" +
                                std::to_string(libusb_get_device_address(device));
        auto& slot = known[key];
        // A new device at a recycled address replaces the old one once nobody holds it.
        if (!slot || (slot->raw() != device && slot.use_count() == 1))
            slot = std::make_shared<LibusbDevice>(device, locationOf(device));
        devices.push_back(slot);
    }
    libusb_free_device_list(list, 1);
    return devices;
}

} // namespace platform::usb
