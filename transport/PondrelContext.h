// The context behind an SScannerHandle, and the steps of the open that fill it.
#pragma once

#include "transport/PondrelRecords.h"

#include "platform/usb/IOUSBLib.h"

typedef struct tagSPrivateContext {
    mach_port_t masterPort;
    io_iterator_t iter;
    IOUSBDeviceInterface** dev;
    IOUSBInterfaceInterface** intf;
    uint8_t outPipeRef;  // 0 = no bulk-out pipe
    uint8_t inPipeRef;   // 0 = no bulk-in pipe
    // Longest wait of one bulk transfer, in milliseconds.
    uint32_t bulkTimeoutMs;
} SPrivateContext;

struct SScannerContext {
    SPrivateContext priv;
};

namespace pondrel {

// A bulk transfer may wait this long for its data: longer than the scanner ever pauses during
// a scan (a read asks for about a fifth of a second of data; a carriage that stops and backs up
// while the host is slow takes a second or two), and as long as the device module gives its
// scan task to end. The setting BulkTimeoutMs of com.velmora.Pondrel (100 to 600000) replaces it.
constexpr uint32_t kBulkTimeoutMs = 20000;
constexpr uint32_t kControlTimeoutMs = 5000;
uint32_t BulkTimeoutSetting();

// Steps 3.1 to 3.5 of the open for one service: true when the device is opened and configured
// (the service is released either way).
bool TakeDevice(SPrivateContext* ctx, io_service_t service, const SScannerUSBDesc& desc);

enum class InterfaceOutcome { ready, noInterface, failed };
// Steps 5 and 6: the first interface, opened, with its bulk pipes located.
InterfaceOutcome OpenInterface(SPrivateContext* ctx);

// Writes the trace line that says which device was opened.
void TraceOpened(SPrivateContext* ctx);

void CloseAndReleaseDevice(SPrivateContext* ctx);
void ReleaseBase(SPrivateContext* ctx);

} // namespace pondrel
