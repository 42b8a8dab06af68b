// A virtual USB device (a sim::VirtualUsbDevice, such as the virtual scanner) shown to libusb as
// a Linux usbfs device, through a umockdev testbed: sysfs entries made from its descriptors, a
// device node /dev/bus/usb/BBB/DDD whose ioctls are answered by the device (the URBs libusb
// submits, reaps and discards; configuration, interface claims, resets, cleared halts, the
// kernel-driver questions), and the uevents of plugging and unplugging. The process must run
// with libumockdev-preload loaded (LD_PRELOAD), which sends /sys, /dev and netlink to the
// testbed.
#pragma once

#include "sim/VirtualUsbDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace usbfstest {

class UsbfsTestbed {
public:
    // The one testbed of the process (libusb keeps what it found for the process too).
    static UsbfsTestbed& Get();

    // Plugs the device in at bus 1, port 1, under the address given (sysfs, node, "add").
    void plug(std::shared_ptr<sim::VirtualUsbDevice> device, int address = 2);
    // Unplugs it ("remove" uevent, entries gone): libusb sees it leave.
    void unplug();
    // The device leaves and comes back under a new address at its next reset, as a device that
    // re-enumerates does; the reset itself answers "no such device".
    void reenumerateOnReset(int newAddress) { m_reenumerateTo = newAddress; }
    // The kernel driver a usbfs client is told is bound to interface 0 (empty: none), and the
    // interfaces detached from it since.
    void bindKernelDriver(const std::string& name);
    std::vector<int> detachedInterfaces() const;
    // ioctl requests, in order, for tests of their order.
    std::vector<unsigned long> requests() const;
    void clearRequests();

    std::string devicePath() const;  // sysfs
    std::string nodePath() const;    // /dev/bus/usb/...

private:
    struct Urb;
    UsbfsTestbed();
    ~UsbfsTestbed();
    static int HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self);
    int handle(UMockdevIoctlClient* client);
    void submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    // The testbed's device entries and ioctl handlers are made and removed on the loop's
    // thread, which owns the context the handlers answer on; the caller waits for it.
    void onLoop(const std::function<void()>& work);
    void add(int address);
    void remove();

    UMockdevTestbed* m_testbed = nullptr;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    UMockdevIoctlBase* m_handler = nullptr;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::shared_ptr<sim::VirtualUsbDevice> m_device;
    int m_address = 0;
    bool m_plugged = false;
    int m_reenumerateTo = 0;
    std::string m_kernelDriver;
    std::vector<int> m_detached;
    std::vector<unsigned long> m_requests;
    std::vector<std::shared_ptr<Urb>> m_urbs;  // submitted, not yet reaped
};

} // namespace usbfstest
