// What the COM-style user-client objects share: answering through an out-pointer, reference
// counting that closes the object before it goes, interface lookup, and the asynchronous
// notification sources neither backend offers.
#pragma once

#include "platform/usb/UserClients.h"

namespace platform::usb {

template <typename T>
IOReturn Answer(T* out, T value)
{
    if (!out)
        return kIOReturnBadArgument;
    *out = value;
    return kIOReturnSuccess;
}

// Object starts with its table pointer and has an atomic `refs`; Close gives up whatever the
// object holds (a client that goes away gives the device up); OwnInterface is its interface id.
template <class Object, IOReturn (*Close)(void*), CFUUIDRef (*OwnInterface)()>
struct UserClientLifetime {
    static ULONG AddRef(void* p) { return ++static_cast<Object*>(p)->refs; }

    static ULONG Release(void* p)
    {
        const ULONG left = --static_cast<Object*>(p)->refs;
        if (left == 0) {
            Close(p);
            delete static_cast<Object*>(p);
        }
        return left;
    }

    static HRESULT QueryInterface(void* p, REFIID iid, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        if (SameUUID(iid, kIUnknownUUID) || SameUUID(iid, OwnInterface())) {
            AddRef(p);
            *ppv = p;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

inline IOReturn UnsupportedSource(void*, CFRunLoopSourceRef*) { return kIOReturnUnsupported; }
inline CFRunLoopSourceRef NoSource(void*) { return nullptr; }
inline IOReturn UnsupportedPort(void*, mach_port_t*) { return kIOReturnUnsupported; }
inline mach_port_t NoPort(void*) { return MACH_PORT_NULL; }

} // namespace platform::usb
