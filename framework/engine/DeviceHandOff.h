// The device handed to one worker of its own: while a calibration runs on its POSIX thread the
// waiting main thread keeps pumping events, and nothing else may reach the device module, which
// takes no locks. While a StDeviceHandOff lives:
// - CThread::Yield switches to no cooperative thread (the idle task's yield starts no device
//   work), and
// - every call wrapper answers busy (150) at once, without calling the module, unless it runs on
//   the thread that holds the device (StDeviceOwnerThread).
#pragma once

class StDeviceHandOff {
public:
    StDeviceHandOff();
    ~StDeviceHandOff();
    StDeviceHandOff(const StDeviceHandOff&) = delete;
    StDeviceHandOff& operator=(const StDeviceHandOff&) = delete;
};

// The calling thread holds the device for its scope (only while a hand-off lives).
class StDeviceOwnerThread {
public:
    StDeviceOwnerThread();
    ~StDeviceOwnerThread();
    StDeviceOwnerThread(const StDeviceOwnerThread&) = delete;
    StDeviceOwnerThread& operator=(const StDeviceOwnerThread&) = delete;
};

// A hand-off lives.
bool IsDeviceHandedOff();
// The calling thread may reach the device: no hand-off lives, or it holds the device.
bool MayCallDevice();
