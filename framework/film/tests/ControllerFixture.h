// A film source controller over the virtual scanner, in a private copy of the staged install
// tree (the installed data files, the device module and the transport) with a fresh user home
// per test: the capability store built from the table, the controller made as the protocol
// manager makes it, a scanner-button monitor process the tests may launch.
#pragma once

#include "FrameworkResources.h"
#include "framework/film/CFIop.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapabilityTable.h"
#include "framework/twain/TPM.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/process/ProcessTestAPI.h"
#include "platform/twain/TwainStrings.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/DeviceEngine.h"
#include "sim/ImageGlass.h"
#include "sim/VirtualScanner.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace controllertest {

namespace fs = std::filesystem;

// One copy of the staged tree per program; each test gets an empty home.
inline testsupport::TempRoot& Root()
{
    static testsupport::TempRoot* root = [] {
        auto* made = new testsupport::TempRoot;
        for (const char* domain : {"Library", "System"})
            fs::copy(fs::path(STAGE_ROOT) / domain, made->root() / domain,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The tests plug their own device in.
        fs::remove(made->root() / "Library/Preferences/com.velmora.VirtualUSB.plist");
        return made;
    }();
    return *root;
}

inline fs::path DriverFolder() { return Root().root() / "Library/Preferences/Velmora 5710K"; }
inline fs::path SettingsFile() { return Root().home() / "Library/Preferences/Velmora 5710K/Velmora 5710K Preferences"; }

// What a monitor process received, and how it answers.
struct MonitorLog {
    std::mutex lock;
    std::vector<std::string> events;
    bool letsGo = true;
};

inline OSErr MonitorHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon)
{
    auto* log = static_cast<MonitorLog*>(refcon);
    AEEventID id = 0;
    DescType type = 0;
    Size size = 0;
    AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &id, sizeof id, &size);
    std::lock_guard guard(log->lock);
    log->events.push_back(std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
    if (id == 'LVOp') {
        const Boolean answer = log->letsGo;
        AEPutParamPtr(reply, keyDirectObject, typeBoolean, &answer, sizeof answer);
    }
    return noErr;
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root();
        fs::remove_all(Root().home());
        fs::create_directories(Root().home() / "Library");
        alerts_test::Reset();
        process_test::Reset();
        platform::usb::SetEnabledBackends(platform::usb::kVirtualBackend);
        sim::ScannerConfig config;
        config.filmAdapter = m_filmAdapter;
        m_device = std::make_shared<sim::VirtualScanner>(config);
        sim::EngineOptions options;
        options.glass = sim::BuiltInGlass(m_scene);
        if (!m_glassImage.empty()) {
            sim::ImageGlassResult image = sim::LoadImageGlass(m_glassImage, m_glassImageDpi);
            ASSERT_TRUE(image.glass) << image.error;
            options.glass = image.glass;
        }
        m_device->setScanEngine(std::make_unique<sim::DeviceEngine>(options));
        platform::usb::PlugInVirtualDevice(m_device);
        SetTwString(tpm::GetIdentity()->ProductName, "Velmora 5710K");
        MakeStore();
        m_iop = new CFIop(&ControllerTest::Notified);
        sNotes.clear();
    }
    void TearDown() override
    {
        delete CCapMgr::GetCapMgr();
        if (m_iop) {
            m_iop->CloseDriver();
            delete m_iop;
        }
        process_test::Reset();
        platform::usb::UnplugAllVirtualDevices();
    }

    static void MakeStore()
    {
        delete CCapMgr::GetCapMgr();
        auto* store = new CCapMgr;
        store->MakeCapability(sCapDesc, sNumOfCapDesc);
    }

    // A monitor process of the maker's name and signature.
    ProcessSerialNumber LaunchMonitor(MonitorLog& log)
    {
        const ProcessSerialNumber psn = process_test::Launch("Velmora_Quillorantine", 'APPL', 'MWQ%');
        for (AEEventID id : {AEEventID('LVOp'), AEEventID('LVCl'), AEEventID('LVcl')})
            process_test::InstallAEHandler(psn, 'TLV%', id, MonitorHandler, &log);
        return psn;
    }

    static void Notified(uint32_t code, void*) { sNotes.push_back(code); }

    bool m_filmAdapter = true;
    // What lies on the glass: the scene, or a PNG file at its resolution.
    sim::Scene m_scene = sim::Scene::chart;
    std::string m_glassImage;
    double m_glassImageDpi = 300;
    std::shared_ptr<sim::VirtualScanner> m_device;
    CFIop* m_iop = nullptr;
    static inline std::vector<uint32_t> sNotes;
};

} // namespace controllertest
