// The libusb backend: real USB devices. Without USB access (no bus) it finds nothing; a device
// the user may not open answers kIOReturnNotPrivileged. A thread of its own handles libusb's
// events: the completions of the bulk transfers (asynchronous, so that AbortPipe can cancel one
// in flight; a signal that interrupts the wait is no failure) and the hot-plug events, after
// which a device that is gone answers kIOReturnNoDevice at once. Kernel drivers bound to the
// scanner's interfaces are detached before the configuration is set, and given back when the
// session closes; a device that comes back under a new address after a reset is found again
// at its port.
#include "platform/usb/UsbDevice.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace platform::usb {

namespace {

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

// Where a device is plugged: its bus and the hub ports on the way. A device keeps it across a
// reset that gives it a new address.
std::string portPath(libusb_device* device)
{
    uint8_t ports[8] = {};
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = std::to_string(libusb_get_bus_number(device)) + "-";
    if (depth <= 0)
        return path + "@" + std::to_string(libusb_get_device_address(device));  // a root hub
    for (int i = 0; i < depth; ++i)
        path += (i ? "." : "") + std::to_string(ports[i]);
    return path;
}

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

class LibusbDevice;

// The libusb context, its event thread and the devices known by port.
class Backend {
public:
    static Backend& get()
    {
        static Backend instance;
        return instance;
    }
    libusb_context* context() const { return m_ctx; }
    std::vector<DevicePtr> enumerate();
    // The device at port (with the same ids) after a re-enumeration, other than the one that
    // left (libusb may list it until it has seen it go); null when there is none.
    libusb_device* findAt(const std::string& port, UInt16 vendor, UInt16 product, libusb_device* left);

private:
    Backend();
    ~Backend();
    void events();
    static int LIBUSB_CALL departed(libusb_context*, libusb_device* device, libusb_hotplug_event, void* self);

    libusb_context* m_ctx = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    libusb_hotplug_callback_handle m_hotplug = 0;
    bool m_hotplugRegistered = false;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<LibusbDevice>> m_known;  // by port
};

class LibusbDevice final : public Device {
public:
    LibusbDevice(libusb_device* device, std::string port)
        : m_device(libusb_ref_device(device)), m_port(std::move(port)), m_location(locationOf(device))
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
    UInt8 address() const override
    {
        std::lock_guard lock(m_mutex);
        return libusb_get_device_address(m_device);
    }
    DeviceRole role() const override { return DeviceRole::attached; }
    bool present() const override { return !m_gone; }
    libusb_device* raw() const
    {
        std::lock_guard lock(m_mutex);
        return m_device;
    }

    // The device has left the bus: every transfer in flight ends, and every call from now on.
    // With which, only if that is still this object's device (not one it has found again since).
    void markGone(libusb_device* which = nullptr)
    {
        std::lock_guard lock(m_mutex);
        if (which && which != m_device)
            return;
        m_gone = true;
        for (auto& [endpoint, transfer] : m_inFlight)
            libusb_cancel_transfer(transfer);
    }

    IOReturn openSession() override
    {
        std::lock_guard lock(m_mutex);
        if (m_gone)
            return kIOReturnNoDevice;
        if (m_handle)
            return kIOReturnSuccess;
        return openHandle();
    }
    void closeSession() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_handle)
            return;
        if (!m_gone)
            for (UInt8 number : m_detached)
                libusb_attach_kernel_driver(m_handle, number);
        m_detached.clear();
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    IOReturn reset() override
    {
        libusb_device_handle* h = handle();
        if (!h)
            return m_gone ? kIOReturnNoDevice : kIOReturnNotOpen;
        const int error = libusb_reset_device(h);
        if (error == LIBUSB_ERROR_NOT_FOUND)
            return findAgain();
        return resultFromLibusb(error);
    }
    IOReturn setConfiguration(UInt8 value) override
    {
        // A kernel driver bound to an interface keeps the configuration from changing.
        return call([this, value](libusb_device_handle* h) {
            for (UInt8 number : interfaceNumbers())
                if (libusb_kernel_driver_active(h, number) == 1 && libusb_detach_kernel_driver(h, number) == 0)
                    m_detached.insert(number);
            return libusb_set_configuration(h, value ? int(value) : -1);
        });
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
            return m_gone ? kIOReturnNoDevice : kIOReturnNotOpen;
        const int moved = libusb_control_transfer(h, s.bmRequestType, s.bRequest, s.wValue, s.wIndex,
                                                  static_cast<unsigned char*>(data), s.wLength, timeoutMs);
        if (moved < 0)
            return m_gone ? kIOReturnNoDevice : resultFromLibusb(moved);
        done = UInt32(moved);
        return kIOReturnSuccess;
    }
    IOReturn bulk(UInt8 endpoint, void* data, UInt32 length, UInt32& done, UInt32 timeoutMs) override;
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

    // One transfer's completion, told by the event thread.
    struct Waiter {
        std::mutex mutex;
        std::condition_variable done;
        bool completed = false;
    };

private:
    libusb_device_handle* handle()
    {
        std::lock_guard lock(m_mutex);
        return m_gone ? nullptr : m_handle;
    }
    template <typename F>
    IOReturn call(F&& f)
    {
        libusb_device_handle* h = handle();
        if (!h)
            return m_gone ? kIOReturnNoDevice : kIOReturnNotOpen;
        const int error = f(h);
        return m_gone ? kIOReturnNoDevice : resultFromLibusb(error);
    }
    std::set<UInt8> interfaceNumbers() const
    {
        std::set<UInt8> numbers;
        for (const sim::UsbConfiguration& c : m_info.configurations)
            for (const sim::UsbInterface& i : c.interfaces)
                numbers.insert(i.number);
        return numbers;
    }
    // After a reset the device came back under another address: the same port, the same ids.
    IOReturn findAgain();
    // Opens m_device, m_mutex held; a kernel driver is detached from each interface claimed.
    IOReturn openHandle()
    {
        const int error = libusb_open(m_device, &m_handle);
        if (error != LIBUSB_SUCCESS) {
            m_handle = nullptr;
            return resultFromLibusb(error);
        }
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        return kIOReturnSuccess;
    }

    libusb_device* m_device;
    const std::string m_port;
    const UInt32 m_location;
    DeviceInfo m_info;
    std::atomic<bool> m_gone{false};
    mutable std::mutex m_mutex;
    libusb_device_handle* m_handle = nullptr;
    std::set<UInt8> m_detached;
    std::multimap<UInt8, libusb_transfer*> m_inFlight;
};

void LIBUSB_CALL transferDone(libusb_transfer* transfer)
{
    auto* waiter = static_cast<LibusbDevice::Waiter*>(transfer->user_data);
    std::lock_guard lock(waiter->mutex);
    waiter->completed = true;
    waiter->done.notify_all();
}

IOReturn LibusbDevice::bulk(UInt8 endpoint, void* data, UInt32 length, UInt32& done, UInt32 timeoutMs)
{
    done = 0;
    libusb_device_handle* h = handle();
    if (!h)
        return m_gone ? kIOReturnNoDevice : kIOReturnNotOpen;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (!transfer)
        return kIOReturnNoMemory;
    Waiter waiter;
    libusb_fill_bulk_transfer(transfer, h, endpoint, static_cast<unsigned char*>(data), int(length), transferDone,
                              &waiter, timeoutMs);
    IOReturn result;
    {
        std::lock_guard lock(m_mutex);
        result = m_gone ? kIOReturnNoDevice : resultFromLibusb(libusb_submit_transfer(transfer));
        if (result == kIOReturnSuccess)
            m_inFlight.emplace(endpoint, transfer);
    }
    if (result == kIOReturnSuccess) {
        {
            std::unique_lock lock(waiter.mutex);
            waiter.done.wait(lock, [&] { return waiter.completed; });
        }
        result = m_gone ? kIOReturnNoDevice : resultFromStatus(transfer->status);
        done = UInt32(transfer->actual_length);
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

IOReturn LibusbDevice::findAgain()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_handle)
            libusb_close(m_handle);
        m_handle = nullptr;
        m_detached.clear();
    }
    // The device takes a moment to come back. The one that left may be told gone meanwhile
    // (hotplug); the one found is not.
    libusb_device* const left = libusb_ref_device(raw());
    IOReturn result = kIOReturnNoDevice;
    for (int attempt = 0; attempt < 40 && result == kIOReturnNoDevice; ++attempt) {
        if (libusb_device* found = Backend::get().findAt(m_port, m_info.vendor, m_info.product, left)) {
            std::lock_guard lock(m_mutex);
            libusb_unref_device(m_device);
            m_device = found;  // the reference findAt took
            result = openHandle();
            if (result == kIOReturnNotFound)
                result = kIOReturnNoDevice;  // its node is not there yet
            if (result != kIOReturnNoDevice)
                m_gone = false;
        }
        if (result == kIOReturnNoDevice)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    libusb_unref_device(left);
    if (result == kIOReturnNoDevice)
        markGone();
    return result;
}

Backend::Backend()
{
    if (libusb_init(&m_ctx) != LIBUSB_SUCCESS) {
        m_ctx = nullptr;
        return;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        m_hotplugRegistered =
            libusb_hotplug_register_callback(m_ctx, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
                                             LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                             LIBUSB_HOTPLUG_MATCH_ANY, departed, this, &m_hotplug) == LIBUSB_SUCCESS;
    m_thread = std::thread([this] { events(); });
}

Backend::~Backend()
{
    if (!m_ctx)
        return;
    m_stop = true;
    libusb_interrupt_event_handler(m_ctx);
    if (m_thread.joinable())
        m_thread.join();
    if (m_hotplugRegistered)
        libusb_hotplug_deregister_callback(m_ctx, m_hotplug);
    m_known.clear();  // their sessions close while the context is still there
    libusb_exit(m_ctx);
}

void Backend::events()
{
    while (!m_stop) {
        timeval wait{0, 250000};
        const int error = libusb_handle_events_timeout_completed(m_ctx, &wait, nullptr);
        // An interrupted wait (a signal, or the end asking) is looked at again; any other
        // failure is not retried faster than a few times a second.
        if (error != LIBUSB_SUCCESS && error != LIBUSB_ERROR_INTERRUPTED && error != LIBUSB_ERROR_TIMEOUT)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int LIBUSB_CALL Backend::departed(libusb_context*, libusb_device* device, libusb_hotplug_event, void* self)
{
    auto* backend = static_cast<Backend*>(self);
    std::lock_guard lock(backend->m_mutex);
    for (auto& [port, known] : backend->m_known)
        known->markGone(device);
    return 0;  // stay registered
}

std::vector<DevicePtr> Backend::enumerate()
{
    std::vector<DevicePtr> devices;
    if (!m_ctx)
        return devices;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_ctx, &list);
    if (count < 0)
        return devices;
    std::lock_guard lock(m_mutex);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list[i];
        auto& slot = m_known[portPath(device)];
        // Another device at the port replaces the one that was there once nobody holds it.
        if (!slot || (slot->raw() != device && (slot.use_count() == 1 || !slot->present())))
            slot = std::make_shared<LibusbDevice>(device, portPath(device));
        if (slot->raw() == device)
            devices.push_back(slot);
    }
    libusb_free_device_list(list, 1);
    return devices;
}

libusb_device* Backend::findAt(const std::string& port, UInt16 vendor, UInt16 product, libusb_device* left)
{
    libusb_device** list = nullptr;
    const ssize_t count = m_ctx ? libusb_get_device_list(m_ctx, &list) : 0;
    libusb_device* found = nullptr;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor d{};
        if (list[i] != left && portPath(list[i]) == port && libusb_get_device_descriptor(list[i], &d) == LIBUSB_SUCCESS &&
            d.idVendor == vendor && d.idProduct == product)
            found = libusb_ref_device(list[i]);
    }
    if (count > 0)
        libusb_free_device_list(list, 1);
    return found;
}

} // namespace

std::vector<DevicePtr> EnumerateLibusbDevices()
{
    return Backend::get().enumerate();
}

} // namespace platform::usb
