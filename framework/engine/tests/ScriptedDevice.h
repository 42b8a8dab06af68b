// A scripted device module bound in place of Drevant: every operation is logged with what it
// was given, answers success unless the script queues a failing status for it, and reads or
// fills the records the script holds. The device clock is a counter the waits advance.
#pragma once

#include "devicemodule/api/DeviceStatus.h"
#include "devicemodule/api/PlugInHeaderInterface.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scripted {

struct Call {
    std::string name;
    std::vector<uintptr_t> args;
};

struct Device {
    std::vector<Call> calls;
    UInt8 statusByte = 0;
    // Statuses the next calls of an operation answer (0: success), in order.
    std::map<std::string, std::deque<UInt8>> answers;
    tagTPUParameter tpu{};  // what GetTPUMode answers
    SCANNERABILITYEX ability{};
    tagsDataStatus data{};
    UInt8 calibrationStatus = 0;
    tagsAgData agUsed{};  // what GetAGData answers
    // What the operations were given.
    std::vector<tagTPUParameter> tpuSet;
    std::vector<tagScanParameter> requests;
    std::vector<tagsAgData> agSet;
    std::vector<std::vector<UInt8>> gammas;  // each SetSecondGamma's table
    std::string transportPath;  // what FindScannerEx was given
    // Fills a ReadScan; by default the bytes count up from the device's first byte.
    std::function<void(unsigned char* buffer, UInt32 length)> readScan;
    std::function<void()> onDoCalibration;
    UInt64 bytesRead = 0;

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& c : calls)
            names.push_back(c.name);
        return names;
    }
    size_t Count(const std::string& name) const
    {
        size_t n = 0;
        for (const Call& c : calls)
            n += c.name == name;
        return n;
    }
    // The first argument of each call of the operation, in order.
    std::vector<uintptr_t> FirstArgs(const std::string& name) const
    {
        std::vector<uintptr_t> firsts;
        for (const Call& c : calls)
            if (c.name == name && !c.args.empty())
                firsts.push_back(c.args[0]);
        return firsts;
    }
    void Queue(const std::string& name, std::initializer_list<UInt8> statuses)
    {
        for (UInt8 s : statuses)
            answers[name].push_back(s);
    }
};

inline Device gDevice;
inline UInt32 gTicks = 0;
inline UInt32 Ticks() { return gTicks; }
inline void Sleep(UInt32 ticks) { gTicks += ticks; }

template <class T> uintptr_t U(T v) { return uintptr_t(v); }

inline SInt32 Answer(const char* name, std::vector<uintptr_t> args)
{
    gDevice.calls.push_back({name, std::move(args)});
    auto it = gDevice.answers.find(name);
    if (it == gDevice.answers.end() || it->second.empty())
        return 1;
    const UInt8 status = it->second.front();
    it->second.pop_front();
    if (status == 0)
        return 1;
    gDevice.statusByte = status;
    return 0;
}

inline PlugInHeaderInterfaceTable MakeTable()
{
    PlugInHeaderInterfaceTable t{};
    t.Release = [](PlugInHeaderInterface** p) -> UInt32 {
        *p = nullptr;
        return 0;
    };
    t.FindScannerEx = [](char* path) {
        gDevice.transportPath = path ? path : "";
        return Answer("FindScannerEx", {});
    };
    t.InitializeDriver = [] { return Answer("InitializeDriver", {}); };
    t.TerminateDriver = [] { return Answer("TerminateDriver", {}); };
    t.InitializeScanner = [] { return Answer("InitializeScanner", {}); };
    t.GetScannerAbilityEx = [](SCANNERABILITYEX* a) {
        *a = gDevice.ability;
        return Answer("GetScannerAbilityEx", {});
    };
    t.GetTPUMode = [](tagTPUParameter* p) {
        *p = gDevice.tpu;
        return Answer("GetTPUMode", {});
    };
    t.SetTPUMode = [](tagTPUParameter* p) {
        gDevice.tpuSet.push_back(*p);
        return Answer("SetTPUMode", {});
    };
    t.SetScanParameter = [](tagScanParameter* p) {
        gDevice.requests.push_back(*p);
        return Answer("SetScanParameter", {});
    };
    t.DoCalibration = [](UInt8 light, UInt8 kind, UInt16 value) {
        if (gDevice.onDoCalibration)
            gDevice.onDoCalibration();
        return Answer("DoCalibration", {light, kind, value});
    };
    t.StartScan = [] { return Answer("StartScan", {}); };
    t.ReadScan = [](unsigned char*, unsigned char* buffer, UInt32 length) {
        if (gDevice.readScan) {
            gDevice.readScan(buffer, length);
        } else {
            for (UInt32 i = 0; i < length; ++i)
                buffer[i] = UInt8(gDevice.bytesRead + i);
        }
        gDevice.bytesRead += length;
        return Answer("ReadScan", {length});
    };
    t.StopScan = [] { return Answer("StopScan", {}); };
    t.GetDataStatus = [](tagsDataStatus* d) {
        *d = gDevice.data;
        return Answer("GetDataStatus", {});
    };
    t.GetScannerStatus = [](unsigned char* s) -> SInt32 {
        *s = gDevice.statusByte;
        return 1;
    };
    t.GetCalibrationStatus = [](unsigned char* s) {
        *s = gDevice.calibrationStatus;
        return Answer("GetCalibrationStatus", {});
    };
    t.SetAGData = [](tagsAgData* d) {
        gDevice.agSet.push_back(*d);
        return Answer("SetAGData", {});
    };
    t.GetAGData = [](tagsAgData* d) {
        *d = gDevice.agUsed;
        return Answer("GetAGData", {});
    };
    t.TestScanner = [](UInt8 a, UInt8 b, UInt8 c, UInt8 d) { return Answer("TestScanner", {a, b, c, d}); };
    t.SetSecondGamma = [](unsigned char* table, UInt8 kind, UInt32 length) {
        gDevice.gammas.emplace_back(table, table + length);
        return Answer("SetSecondGamma", {kind, length});
    };
    t.SetMaskingTable = [](unsigned char*) { return Answer("SetMaskingTable", {}); };
    return t;
}

inline const PlugInHeaderInterfaceTable kTable = MakeTable();

// Binds the scripted module (as load_library would have) for each test, in a root without the
// real module, so a binding of its own finds none.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDevice = Device{};
        std::strcpy(gDevice.ability.modelName, "QZ-71045K");
        std::strcpy(gDevice.ability.firmwareVersion, "1.05");
        std::strcpy(gDevice.ability.portType, "USB2.0");
        gDevice.ability.basicResolution = 3200;
        gDevice.ability.maxWidth = 27216;
        gDevice.ability.maxLength = 37440;
        gDevice.tpu.unitAttached = 1;
        gTicks = 1000;
        SetDeviceCallClockForTests(Ticks, Sleep);
        Bind();
    }
    void TearDown() override
    {
        unload_library();
        SetDeviceCallClockForTests(nullptr, nullptr);
    }
    void Bind()
    {
        m_interface.table = &kTable;
        gLLDAPI = &m_interface;
        gLibraryLoaded = 1;
        dispatch_function();
    }

    testsupport::TempRoot m_root;
    PlugInHeaderInterface m_interface{};
};

} // namespace scripted
