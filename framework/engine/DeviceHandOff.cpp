/*
 * Counts living hand-offs, so they may nest, and records one owner thread.
 */
#include "framework/engine/DeviceHandOff.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<int> sHandOffs{0};
std::atomic<std::thread::id> sOwner{};

} // namespace

StDeviceHandOff::StDeviceHandOff() { ++sHandOffs; }
StDeviceHandOff::~StDeviceHandOff() { --sHandOffs; }

StDeviceOwnerThread::StDeviceOwnerThread() { sOwner = std::this_thread::get_id(); }
StDeviceOwnerThread::~StDeviceOwnerThread() { sOwner = std::thread::id(); }

bool IsDeviceHandedOff() { return sHandOffs.load() > 0; }

// The default thread id equals no running thread's, so during a hand-off without an owner everyone
// is refused.
bool MayCallDevice() { return !IsDeviceHandedOff() || sOwner.load() == std::this_thread::get_id(); }
