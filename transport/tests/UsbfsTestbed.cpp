/*
 * Answers libusb's usbfs ioctls from a virtual device, inside a umockdev testbed. A GLib loop on
 * its own thread runs the ioctl handler; plugging and unplugging are sent to that thread and
 * waited for. A submitted URB joins m_urbs, is carried out at once or, for a bulk read, on a
 * worker thread, and stays listed until a reap finds it done and hands it back. m_mutex guards the
 * device and the lists; add() and remove() expect it to be held and do not take it.
 */
#include "transport/tests/UsbfsTestbed.h"

#include <umockdev.h>

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>

namespace usbfstest {

namespace {

constexpr const char* kSysPath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";

std::string Node(int address)
{
    // Three digits with leading zeros, as usbfs names its nodes: address 2 gives
    // /dev/bus/usb/001/002.
    char path[64];
    std::snprintf(path, sizeof path, "/dev/bus/usb/001/%03d", address);
    return path;
}

// A URB's status, as the kernel reports it, for what the device answered.
int UrbStatus(sim::UsbResult result)
{
    switch (result) {
    case sim::UsbResult::ok: return 0;
    case sim::UsbResult::stall: return -EPIPE;
    case sim::UsbResult::noDevice: return -ENODEV;
    case sim::UsbResult::timeout: return -ETIMEDOUT;
    // An abort asked for through a discard does not show this value: reap() puts -ENOENT in its
    // place.
    case sim::UsbResult::aborted:
    case sim::UsbResult::ioError: return -EPROTO;
    }
    return -EPROTO;
}

// Follows the client's pointer stored at the offset and gives a view of the memory behind it. The
// caller owns the reference returned and must unref it; null means the memory could not be
// resolved, and the error text is dropped.
UMockdevIoctlData* Resolve(UMockdevIoctlData* data, size_t offset, size_t length)
{
    GError* error = nullptr;
    UMockdevIoctlData* resolved = umockdev_ioctl_data_resolve(data, offset, length, &error);
    if (error)
        g_error_free(error);
    return resolved;
}

template <class T>
T Read(UMockdevIoctlData* arg)
{
    // Stays value-initialised when the argument cannot be resolved, so the caller then sees zeros
    // rather than stale bytes.
    T value{};
    if (UMockdevIoctlData* d = Resolve(arg, 0, sizeof(T))) {
        std::memcpy(&value, d->data, sizeof(T));
        g_object_unref(d);
    }
    return value;
}

} // namespace

// One URB from submit to reap. Whoever carries it out fills in status, actual and in first and
// sets done last, since done is what lets reap() take it. The two data references are released at
// the reap, not before.
struct UsbfsTestbed::Urb {
    UMockdevIoctlData* data = nullptr;    // the client's usbdevfs_urb, a reference held
    UMockdevIoctlData* buffer = nullptr;  // its buffer
    unsigned long address = 0;            // the urb's address in the client
    uint8_t type = 0, endpoint = 0;
    std::atomic<bool> done{false};
    // Set by discard() and read by reap(), where it overrides the status the device gave.
    bool discarded = false;
    int status = 0;
    int actual = 0;
    std::vector<uint8_t> in;  // what a bulk read brought, copied to the client when reaped
    std::thread worker;
};

UsbfsTestbed& UsbfsTestbed::Get()
{
    // Built at the first call. If the constructor throws, the next call tries again.
    static UsbfsTestbed instance;
    return instance;
}

UsbfsTestbed::UsbfsTestbed()
{
    // The preload library must be in the process (umockdev-wrapper); the testbed then sets
    // UMOCKDEV_DIR, by which the library knows it.
    const char* preload = std::getenv("LD_PRELOAD");
    // Checked before the testbed is made: without the library, the client's calls would go to the
    // real /sys and /dev.
    if (!preload || !std::strstr(preload, "libumockdev-preload"))
        throw std::runtime_error("not under libumockdev-preload (run through umockdev-wrapper)");
    m_testbed = umockdev_testbed_new();
    if (!umockdev_in_mock_environment())
        throw std::runtime_error("the umockdev testbed did not take over /sys and /dev");
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_handler = umockdev_ioctl_base_new();
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(HandleIoctl), this);
    // The context becomes this thread's default for as long as the loop runs, so that work done
    // here, such as attaching a node's ioctls, binds to it.
    m_thread = std::thread([this] {
        g_main_context_push_thread_default(m_context);
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
}

UsbfsTestbed::~UsbfsTestbed()
{
    // The loop has to end before the join, and the join has to come before m_thread is destroyed,
    // as destroying a joinable std::thread terminates the process.
    g_main_loop_quit(m_loop);
    if (m_thread.joinable())
        m_thread.join();
}

void UsbfsTestbed::add(int address)
{
    char record[1024];
    // The record's P: line wants the path without its /sys prefix, hence kSysPath + 4. Speed is in
    // Mbit/s, 480 for high speed and 12 for full speed.
    std::snprintf(record, sizeof record,
                  "P: %s\nN: bus/usb/001/%03d\nE: DEVNAME=/dev/bus/usb/001/%03d\nE: DEVTYPE=usb_device\n"
                  "E: SUBSYSTEM=usb\nE: BUSNUM=001\nE: DEVNUM=%03d\nA: busnum=1\nA: devnum=%d\nA: speed=%s\n"
                  "A: bConfigurationValue=%d\n",
                  kSysPath + 4, address, address, address, address, m_device->info().highSpeed ? "480" : "12",
                  int(m_device->configuration()));
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record, &error))
        throw std::runtime_error(error ? error->message : "umockdev: cannot add the device");
    const sim::UsbDeviceInfo info = m_device->info();
    // Same layout as the sysfs descriptors file: the device descriptor, then each configuration's
    // bytes one after the other.
    std::vector<uint8_t> descriptors = sim::DeviceDescriptorBytes(info);
    for (const sim::UsbConfiguration& c : info.configurations) {
        const std::vector<uint8_t> bytes = sim::ConfigurationDescriptorBytes(c);
        descriptors.insert(descriptors.end(), bytes.begin(), bytes.end());
    }
    umockdev_testbed_set_attribute_binary(m_testbed, kSysPath, "descriptors", descriptors.data(),
                                          gssize(descriptors.size()));
    // The node's ioctls come to the thread-default context: add runs on the loop's thread.
    const gboolean attached = umockdev_testbed_attach_ioctl(m_testbed, Node(address).c_str(), m_handler, &error);
    if (!attached)
        throw std::runtime_error(error ? error->message : "umockdev: cannot attach the ioctl handler");
    // Sent last, once the attributes and the node's handler are in place, because a client may
    // open the device as soon as it hears of it.
    umockdev_testbed_uevent(m_testbed, kSysPath, "add");
    m_address = address;
    m_plugged = true;
}

void UsbfsTestbed::remove()
{
    // Lets plug() call this with nothing plugged in yet, and makes a second unplug() harmless.
    if (!m_plugged)
        return;
    umockdev_testbed_uevent(m_testbed, kSysPath, "remove");
    GError* error = nullptr;
    umockdev_testbed_detach_ioctl(m_testbed, Node(m_address).c_str(), &error);
    if (error)
        g_error_free(error);
    umockdev_testbed_remove_device(m_testbed, kSysPath);
    m_plugged = false;
}

void UsbfsTestbed::onLoop(const std::function<void()>& work)
{
    // On the loop's own thread the work runs directly; queueing it and waiting would block the
    // thread that has to run it.
    if (g_main_context_is_owner(m_context)) {
        work();
        return;
    }
    // Lives on the caller's stack, which is sound because done.get() below does not return before
    // the callback has set the promise.
    struct Call {
        const std::function<void()>* work;
        std::promise<void> done;
    } call{&work, {}};
    std::future<void> done = call.done.get_future();
    g_main_context_invoke(
        m_context,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            try {
                (*c->work)();
                c->done.set_value();
            } catch (...) {
                // An exception must not unwind through GLib's C frames, so it is carried to the
                // waiting caller, where get() throws it again.
                c->done.set_exception(std::current_exception());
            }
            return G_SOURCE_REMOVE;
        },
        &call);
    done.get();
}

void UsbfsTestbed::plug(std::shared_ptr<sim::VirtualUsbDevice> device, int address)
{
    onLoop([&] {
        // Locked on the loop's thread, not before onLoop(): a caller holding the mutex while it
        // waits would deadlock with an ioctl handler that needs it.
        std::lock_guard lock(m_mutex);
        remove();
        m_device = std::move(device);
        // Plugging clears the pending re-enumeration and the kernel driver, so
        // reenumerateOnReset() and bindKernelDriver() have to be called after it. The request log
        // is kept.
        m_reenumerateTo = 0;
        m_kernelDriver.clear();
        m_detached.clear();
        add(address);
    });
}

void UsbfsTestbed::unplug()
{
    onLoop([&] {
        std::lock_guard lock(m_mutex);
        remove();
    });
}

void UsbfsTestbed::bindKernelDriver(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_kernelDriver = name;
    // A newly bound driver holds interface 0 again, whatever was detached from the one before.
    m_detached.clear();
}

std::vector<int> UsbfsTestbed::detachedInterfaces() const
{
    std::lock_guard lock(m_mutex);
    return m_detached;
}

std::vector<unsigned long> UsbfsTestbed::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void UsbfsTestbed::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::string UsbfsTestbed::devicePath() const { return kSysPath; }

std::string UsbfsTestbed::nodePath() const
{
    std::lock_guard lock(m_mutex);
    // The address outlives unplug(), so this still names the node of the last device plugged in.
    return Node(m_address);
}

int UsbfsTestbed::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self)
{
    return static_cast<UsbfsTestbed*>(self)->handle(client);
}

int UsbfsTestbed::handle(UMockdevIoctlClient* client)
{
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // Completes the ioctl: 0 for success, otherwise -1 with the errno. TRUE tells the signal's
    // emitter that the request was handled.
    auto answer = [client](int error) {
        umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
        return TRUE;
    };
    std::unique_lock lock(m_mutex);
    // Logged before it is looked at, so refused and unknown requests appear in requests() too.
    m_requests.push_back(request);
    // True while a driver is named and interface 0 is not in m_detached. A disconnect of interface
    // 0 makes it false for later requests, and a connect makes it true again.
    const bool driverBound = !m_kernelDriver.empty() && std::find(m_detached.begin(), m_detached.end(), 0) == m_detached.end();
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
        if (UMockdevIoctlData* d = Resolve(arg, 0, sizeof(uint32_t))) {
            // With no limit on packet size, libusb can hand over a long bulk transfer as one URB
            // instead of cutting it into 16 KiB pieces.
            const uint32_t caps = USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            std::memcpy(d->data, &caps, sizeof caps);
            g_object_unref(d);
        }
        return answer(0);
    case USBDEVFS_GETDRIVER: {
        UMockdevIoctlData* d = Resolve(arg, 0, sizeof(usbdevfs_getdriver));
        if (!d)
            return answer(EFAULT);
        auto* g = reinterpret_cast<usbdevfs_getdriver*>(d->data);
        const bool bound = driverBound && g->interface == 0;
        if (bound)
            std::snprintf(g->driver, sizeof g->driver, "%s", m_kernelDriver.c_str());
        g_object_unref(d);
        return answer(bound ? 0 : ENODATA);
    }
    case USBDEVFS_IOCTL: {
        const usbdevfs_ioctl command = Read<usbdevfs_ioctl>(arg);
        if (command.ioctl_code == int(USBDEVFS_DISCONNECT)) {
            if (!driverBound || command.ifno != 0)
                return answer(ENODATA);
            m_detached.push_back(command.ifno);
            return answer(0);
        }
        if (command.ioctl_code == int(USBDEVFS_CONNECT)) {
            // Erases each entry for the interface; connecting one that was not detached changes
            // nothing and still succeeds.
            std::erase(m_detached, command.ifno);
            return answer(0);
        }
        return answer(ENOTTY);
    }
    case USBDEVFS_SETCONFIGURATION: {
        if (driverBound)
            return answer(EBUSY);  // a bound driver keeps the configuration as it is
        const int value = Read<int>(arg);
        // A negative value is usbfs's way to ask for the unconfigured state, passed on as
        // configuration 0.
        const sim::UsbResult result = m_device->setConfiguration(uint8_t(value < 0 ? 0 : value));
        // The attribute is taken from the device, not from the request, so a refused change leaves
        // sysfs showing the configuration still in force.
        umockdev_testbed_set_attribute_int(m_testbed, kSysPath, "bConfigurationValue", m_device->configuration());
        return answer(result == sim::UsbResult::ok ? 0 : result == sim::UsbResult::noDevice ? ENODEV : EINVAL);
    }
    case USBDEVFS_CLAIMINTERFACE:
        return answer(driverBound ? EBUSY : 0);
    case USBDEVFS_RELEASEINTERFACE:
        return answer(0);
    case USBDEVFS_RESET:
        if (m_reenumerateTo) {
            // It goes and comes back as another device at the same port.
            const int address = m_reenumerateTo;
            // Cleared first, so one call to reenumerateOnReset() serves one reset.
            m_reenumerateTo = 0;
            // The client gets its answer while the node it was asked through still exists;
            // remove() then detaches that node's handler.
            answer(ENODEV);
            remove();
            m_device->reset();
            add(address);
            return TRUE;
        }
        return answer(m_device->reset() == sim::UsbResult::ok ? 0 : ENODEV);
    case USBDEVFS_CLEAR_HALT: {
        const unsigned endpoint = Read<unsigned>(arg);
        return answer(m_device->clearHalt(uint8_t(endpoint)) == sim::UsbResult::ok ? 0 : EPIPE);
    }
    case USBDEVFS_SUBMITURB:
        // submit(), reap() and discard() lock m_mutex themselves, and a std::mutex must not be
        // locked twice by one thread.
        lock.unlock();
        submit(client, arg);
        return TRUE;
    case USBDEVFS_REAPURBNDELAY:
    case USBDEVFS_REAPURB:
        lock.unlock();
        reap(client, arg);
        return TRUE;
    case USBDEVFS_DISCARDURB:
        lock.unlock();
        discard(client, arg);
        return TRUE;
    default:
        return answer(ENOTTY);
    }
}

void UsbfsTestbed::submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    UMockdevIoctlData* data = Resolve(arg, 0, sizeof(usbdevfs_urb));
    if (!data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto* urb = reinterpret_cast<usbdevfs_urb*>(data->data);
    auto u = std::make_shared<Urb>();
    u->data = data;
    // The client's own address of the URB, by which a later discard finds it.
    u->address = data->client_addr;
    u->type = urb->type;
    u->endpoint = urb->endpoint;
    // A negative length counts as zero, and a zero length resolves no buffer.
    const uint32_t length = uint32_t(std::max(urb->buffer_length, 0));
    u->buffer = length ? Resolve(data, offsetof(usbdevfs_urb, buffer), length) : nullptr;
    uint8_t* bytes = u->buffer ? u->buffer->data : nullptr;
    std::shared_ptr<sim::VirtualUsbDevice> device;
    {
        std::lock_guard lock(m_mutex);
        device = m_device;
        // Listed before the transfer starts, so a discard can find a read that is still waiting.
        m_urbs.push_back(u);
    }
    if (u->type == USBDEVFS_URB_TYPE_CONTROL && bytes && length >= 8) {
        // Usbfs puts the 8 setup bytes at the head of a control buffer, with 16-bit fields low
        // byte first: 0x40, 0x00 in the last two is a wLength of 64.
        sim::UsbSetup setup{bytes[0], bytes[1], uint16_t(bytes[2] | bytes[3] << 8), uint16_t(bytes[4] | bytes[5] << 8),
                            uint16_t(bytes[6] | bytes[7] << 8)};
        // Keeps the data stage inside the buffer: a wLength of 512 with a 72-byte buffer becomes
        // 64.
        setup.wLength = uint16_t(std::min<uint32_t>(setup.wLength, length - 8));
        uint32_t done = 0;
        u->status = UrbStatus(device->control(setup, bytes + 8, done));
        u->actual = int(done);
        u->done = true;
    } else if (u->type == USBDEVFS_URB_TYPE_BULK && !(u->endpoint & 0x80)) {
        uint32_t done = 0;
        // Runs on the loop's thread, so the client's submit returns after the device has taken the
        // data.
        u->status = UrbStatus(device->bulkOut(u->endpoint, bytes, length, done, 0));
        u->actual = int(done);
        u->done = true;
    } else if (u->type == USBDEVFS_URB_TYPE_BULK) {
        // A read the device may hold: it waits on a thread of its own.
        u->worker = std::thread([u, device, length] {
            std::vector<uint8_t> in(length);
            uint32_t done = 0;
            const sim::UsbResult result = device->bulkIn(u->endpoint, in.data(), length, done, 0);
            in.resize(done);
            u->in = std::move(in);
            u->status = UrbStatus(result);
            u->actual = int(done);
            u->done = true;
        });
    } else {
        u->status = -EINVAL;
        u->done = true;
    }
    // Submitting succeeds even when the transfer failed; the failure travels in the URB's status.
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsTestbed::reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    std::shared_ptr<Urb> u;
    {
        std::lock_guard lock(m_mutex);
        // Takes the first finished URB in order of submission, passing over earlier ones that
        // still wait.
        auto it = std::find_if(m_urbs.begin(), m_urbs.end(), [](const auto& urb) { return urb->done.load(); });
        if (it != m_urbs.end()) {
            u = *it;
            m_urbs.erase(it);
        }
    }
    if (!u) {
        // Both reap requests end here when nothing is finished, so the blocking form does not wait
        // either.
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return;
    }
    // The worker sets done just before it returns, so this join is short. It must happen before
    // the Urb goes away with its thread.
    if (u->worker.joinable())
        u->worker.join();
    auto* urb = reinterpret_cast<usbdevfs_urb*>(u->data->data);
    if (!u->in.empty() && u->buffer)
        std::memcpy(u->buffer->data, u->in.data(), std::min<size_t>(u->in.size(), size_t(u->buffer->data_len)));
    // -ENOENT is the kernel's status for a discarded URB, and libusb reads it as a cancellation.
    urb->status = u->discarded ? -ENOENT : u->status;
    urb->actual_length = u->actual;
    UMockdevIoctlData* slot = Resolve(arg, 0, sizeof(void*));
    if (slot) {
        GError* error = nullptr;
        // Writes the URB's client address into the pointer the caller passed, which tells libusb
        // which of its URBs came back.
        umockdev_ioctl_data_set_ptr(slot, 0, u->data);
        if (error)
            g_error_free(error);
    }
    umockdev_ioctl_client_complete(client, slot ? 0 : -1, slot ? 0 : EFAULT);
    if (slot)
        g_object_unref(slot);
    if (u->buffer)
        g_object_unref(u->buffer);
    g_object_unref(u->data);
}

void UsbfsTestbed::discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    unsigned long address = 0;
    // The argument here is the URB's address itself, not a pointer to data, so its bytes are
    // compared and nothing is resolved.
    std::memcpy(&address, arg->data, std::min<size_t>(sizeof address, size_t(arg->data_len)));
    std::shared_ptr<Urb> u;
    std::shared_ptr<sim::VirtualUsbDevice> device;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& urb : m_urbs)
            if (urb->address == address)
                u = urb;
        device = m_device;
    }
    if (!u || u->done) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);  // done already: reaped as it came
        return;
    }
    // Marked before the abort, since the worker may finish as soon as the device lets the read go.
    // The URB stays in m_urbs and still has to be reaped.
    u->discarded = true;
    device->abortEndpoint(u->endpoint);
    umockdev_ioctl_client_complete(client, 0, 0);
}

} // namespace usbfstest
