/*
 * Implements the IOKit object calls over one process-wide table that maps 32-bit names to
 * reference-counted entries. A client builds a matching dictionary, trades it for an iterator
 * holding a snapshot of the matching services, and draws service names from that iterator one by
 * one. Each name is looked up under the table's mutex, which is not recursive, so code holding it
 * must not call another function that locks the table. An entry goes away when the last reference
 * to its name is released.
 */
#include "platform/usb/IOObjects.h"

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFString.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace platform::usb {

namespace {

struct Slot {
    ObjectEntry entry;
    UInt32 refs = 1;
};

struct Table {
    // Guards both the slots and nextName.
    std::mutex mutex;
    std::map<io_object_t, Slot> slots;
    io_object_t nextName = 0x1003;  // odd-looking like Mach names, never 0
};

Table& table()
{
    // Built on first use, so calls made during static initialisation elsewhere still find a
    // constructed table.
    static Table instance;
    return instance;
}

// Never a slot in the table: NewObject skips this value, so the task name cannot be mistaken for
// an object.
constexpr mach_port_t kTaskSelf = 0x0103;

// Gives an empty string for null, for a value that is not a CFString, and for text that does not
// fit in 127 UTF-8 bytes plus the terminator. An empty result equals none of the known keys or
// class names, so the dictionary is then rejected.
std::string stringValue(CFTypeRef value)
{
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    char buffer[128] = {};
    if (!CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8))
        return {};
    return buffer;
}

// A matching dictionary: the provider class and, optionally, the vendor and product ids.
struct Matching {
    bool valid = false;
    bool interfaces = false;
    // -1 means any id; real ids are 0 to 65535, so the two cannot collide.
    int vendor = -1;
    int product = -1;
};

// Each early return leaves valid false, which the caller treats as a dictionary that matches
// nothing, not as an error. Keys may come in any order.
Matching parseMatching(CFDictionaryRef dict)
{
    Matching m;
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID())
        return m;
    const CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    bool classSeen = false;
    for (CFIndex i = 0; i < count; ++i) {
        const std::string key = stringValue(keys[size_t(i)]);
        const void* value = values[size_t(i)];
        if (key == kIOProviderClassKey) {
            const std::string name = stringValue(value);
            if (name == kIOUSBDeviceClassName)
                m.interfaces = false;
            else if (name == kIOUSBInterfaceClassName)
                m.interfaces = true;
            else
                return m;  // no service of another class here
            classSeen = true;
        } else if (key == kUSBVendorID || key == kUSBProductID) {
            SInt32 id = -1;
            // A value that is not a number, or does not convert to 32 bits, spoils the whole
            // dictionary. One that converts is cut to 16 bits: -1 becomes 65535, which is a real
            // constraint and not the any-id marker.
            if (!value || CFGetTypeID(value) != CFNumberGetTypeID() ||
                !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &id))
                return m;
            // The ids are compared as the unsigned 16-bit values the descriptor holds.
            (key == kUSBVendorID ? m.vendor : m.product) = int(UInt16(id));
        } else {
            return m;  // a property no USB service of ours has
        }
    }
    // Ids without a provider class match nothing.
    m.valid = classSeen;
    return m;
}

} // namespace

io_object_t NewObject(ObjectEntry entry)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    io_object_t name = t.nextName;
    // The search matters once the 32-bit counter has wrapped: it passes over 0, the task name and
    // names still in use. Until then names simply count up, 0x1003, 0x1004 and so on, so a
    // released name is not soon reused.
    while (name == IO_OBJECT_NULL || name == kTaskSelf || t.slots.count(name))
        ++name;
    t.nextName = name + 1;
    t.slots.emplace(name, Slot{std::move(entry), 1});
    return name;
}

bool LookupService(io_object_t name, ServiceEntry& service)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.slots.find(name);
    if (it == t.slots.end() || !std::holds_alternative<ServiceEntry>(it->second.entry))
        return false;
    // Copied under the lock, so the caller can go on using the service after the name is released.
    service = std::get<ServiceEntry>(it->second.entry);
    return true;
}

bool IsPort(mach_port_t name)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.slots.find(name);
    return it != t.slots.end() && std::holds_alternative<PortEntry>(it->second.entry);
}

} // namespace platform::usb

using namespace platform::usb;

extern "C" {

mach_port_t mach_task_self() { return kTaskSelf; }

kern_return_t mach_port_deallocate(mach_port_t task, mach_port_t name)
{
    // Only port names are accepted; a service or iterator name is refused even though it lives in
    // the same table.
    if (task != kTaskSelf || !IsPort(name))
        return KERN_INVALID_ARGUMENT;
    return IOObjectRelease(name) == kIOReturnSuccess ? KERN_SUCCESS : KERN_INVALID_ARGUMENT;
}

// Each call makes a new port name with its own reference, to be given up with
// mach_port_deallocate. The bootstrap port is ignored.
kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort)
{
    if (!masterPort)
        return kIOReturnBadArgument;
    *masterPort = NewObject(PortEntry{});
    return KERN_SUCCESS;
}

CFMutableDictionaryRef IOServiceMatching(const char* name)
{
    if (!name)
        return nullptr;
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(nullptr, kIOProviderClassKey, kCFStringEncodingUTF8);
    CFStringRef value = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, key, value);
    // The dictionary's callbacks retained both strings, so dropping the local references leaves it
    // as their only holder here.
    CFRelease(key);
    CFRelease(value);
    return dict;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing)
{
    const Matching m = parseMatching(matching);
    // Released before the first return, so the reference is consumed on failure too. From here on
    // only the parsed copy is used, and the pointer is merely tested for null.
    if (matching)
        CFRelease(matching);
    if (!existing)
        return kIOReturnBadArgument;
    *existing = IO_OBJECT_NULL;
    if (masterPort != kIOMasterPortDefault && !IsPort(masterPort))
        return kIOReturnBadArgument;
    if (!matching)
        return kIOReturnBadArgument;

    IteratorEntry iterator;
    // An invalid dictionary skips the search and yields an empty iterator with success.
    if (m.valid) {
        std::vector<DevicePtr> devices;
        for (const DevicePtr& device : EnumerateDevices()) {
            const DeviceInfo info = device->info();
            if ((m.vendor < 0 || info.vendor == m.vendor) && (m.product < 0 || info.product == m.product))
                devices.push_back(device);
        }
        // A virtual device stands in only while no device of its ids is attached.
        const bool attached = std::any_of(devices.begin(), devices.end(),
                                          [](const DevicePtr& d) { return d->role() != DeviceRole::fallback; });
        // Applies only when the caller named an id. With a real and a fallback device both
        // matching the vendor, only the real one is kept; a search by class alone lists both.
        if (attached && (m.vendor >= 0 || m.product >= 0))
            std::erase_if(devices, [](const DevicePtr& d) { return d->role() == DeviceRole::fallback; });
        for (const DevicePtr& device : devices) {
            const DeviceInfo info = device->info();
            // A device search lists each device once, configured or not; an interface search lists
            // the interfaces of the active configuration, and none while its value is 0.
            if (!m.interfaces) {
                iterator.services.push_back({device, false, {}, 0});
                continue;
            }
            // Interfaces exist only while their device is configured.
            const UInt8 value = device->configuration();
            for (const sim::UsbConfiguration& config : info.configurations)
                if (value && config.value == value)
                    for (const sim::UsbInterface& interface : config.interfaces)
                        iterator.services.push_back({device, true, interface, value});
        }
    }
    *existing = NewObject(std::move(iterator));
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator)
{
    ServiceEntry service;
    {
        // This inner scope ends the lock before NewObject, which takes the same mutex and would
        // otherwise deadlock.
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.slots.find(iterator);
        if (it == t.slots.end() || !std::holds_alternative<IteratorEntry>(it->second.entry))
            return IO_OBJECT_NULL;
        IteratorEntry& entry = std::get<IteratorEntry>(it->second.entry);
        if (entry.next >= entry.services.size())
            return IO_OBJECT_NULL;
        service = entry.services[entry.next++];
    }
    // The new name has its own copy of the service, so it stays usable after the iterator is
    // released. Each call makes a fresh name, even for a service returned before a reset.
    return NewObject(std::move(service));
}

// Rewinds over the same snapshot; devices attached since then do not appear.
void IOIteratorReset(io_iterator_t iterator)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.slots.find(iterator);
    if (it != t.slots.end() && std::holds_alternative<IteratorEntry>(it->second.entry))
        std::get<IteratorEntry>(it->second.entry).next = 0;
}

// Tells only whether the name is a live iterator; devices coming or going do not make it invalid.
Boolean IOIteratorIsValid(io_iterator_t iterator)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.slots.find(iterator);
    return it != t.slots.end() && std::holds_alternative<IteratorEntry>(it->second.entry);
}

kern_return_t IOObjectRetain(io_object_t object)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.slots.find(object);
    if (it == t.slots.end())
        return kIOReturnBadArgument;
    ++it->second.refs;
    return kIOReturnSuccess;
}

kern_return_t IOObjectRelease(io_object_t object)
{
    // Locals are destroyed in reverse order, so this must be declared before the lock for the
    // entry to die after the mutex is freed.
    ObjectEntry dropped;  // destroyed outside the lock
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.slots.find(object);
    if (it == t.slots.end())
        return kIOReturnBadArgument;
    if (--it->second.refs == 0) {
        dropped = std::move(it->second.entry);
        t.slots.erase(it);
    }
    return kIOReturnSuccess;
}

// Compares with the one exact class of the service, so names of parent classes do not conform.
// Iterators and ports conform to nothing.
Boolean IOObjectConformsTo(io_object_t object, const char* className)
{
    ServiceEntry service;
    if (!className || !LookupService(object, service))
        return false;
    return std::strcmp(className, service.isInterface ? kIOUSBInterfaceClassName : kIOUSBDeviceClassName) == 0;
}

} // extern "C"
