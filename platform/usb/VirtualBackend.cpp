// The virtual backend: devices of this process (sim/), plugged in by a test or named by the
// root's configuration file.
#include "platform/cf/CFArray.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFString.h"
#include "platform/files/PosixBridge.h"
#include "platform/usb/UsbDevice.h"
#include "platform/usb/UsbTestAPI.h"
#include "sim/FaultPlan.h"
#include "sim/FilmScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace platform::usb {

namespace {

// Adapts one simulated device to the Device interface: transfers, resets and configuration changes
// go to the model, and its sim::UsbResult comes back as an IOReturn. The registry keeps one
// adapter per model and hands the same one out at later enumerations, so the owners recorded in
// the Device base outlast a single enumeration. Location and address are fixed when the adapter is
// made.
class VirtualDevice final : public Device {
public:
    VirtualDevice(std::shared_ptr<sim::VirtualUsbDevice> device, DeviceRole role, UInt32 location, UInt8 address)
        : m_device(std::move(device)), m_role(role), m_location(location), m_address(address)
    {
        refresh();
    }

    // Runs at construction and again at each later enumeration, so that configurationBytes follows
    // a model whose descriptors have changed.
    void refresh() { setConfigurationBytes(m_device->info()); }
    const std::shared_ptr<sim::VirtualUsbDevice>& model() const { return m_device; }

    DeviceInfo info() const override { return m_device->info(); }
    UInt32 locationID() const override { return m_location; }
    UInt8 address() const override { return m_address; }
    DeviceRole role() const override { return m_role; }
    bool present() const override { return m_device->connected(); }
    // Presence is tested first, so a device that is both disconnected and denied answers
    // kIOReturnNoDevice. Nothing is opened here, which is why closeSession has nothing to undo and
    // why a later denial does not end a session already granted.
    IOReturn openSession() override
    {
        if (!present())
            return kIOReturnNoDevice;
        return m_denied ? kIOReturnNotPrivileged : kIOReturnSuccess;
    }
    void deny(bool denied) { m_denied = denied; }
    void closeSession() override {}
    IOReturn reset() override { return ResultFromSim(m_device->reset()); }
    IOReturn setConfiguration(UInt8 value) override
    {
        // A stall here means the model refused this configuration value, so it gets an answer of
        // its own; in the other methods a stall goes through ResultFromSim like the rest.
        const sim::UsbResult result = m_device->setConfiguration(value);
        return result == sim::UsbResult::stall ? kIOUSBConfigNotFound : ResultFromSim(result);
    }
    UInt8 configuration() override { return m_device->configuration(); }
    IOReturn claimInterface(UInt8) override
    {
        if (!present())
            return kIOReturnNoDevice;
        // Configuration 0 is the unconfigured state of USB, in which a device has no interfaces to
        // claim; setConfiguration has to come first.
        return m_device->configuration() ? kIOReturnSuccess : kIOReturnNotReady;
    }
    void unclaimInterface(UInt8) override {}
    IOReturn control(const Setup& setup, void* data, UInt32& done, UInt32) override
    {
        // The time limit is dropped, since the model's control takes none; bulk does pass its
        // limit on.
        return ResultFromSim(m_device->control(setup, static_cast<uint8_t*>(data), done));
    }
    IOReturn bulk(UInt8 endpoint, void* data, UInt32 length, UInt32& done, UInt32 timeoutMs) override
    {
        // Bit 7 picks the direction: endpoint 0x81 goes to bulkIn, which fills the buffer, and
        // 0x02 to bulkOut, which gets it as const.
        const sim::UsbResult result =
            (endpoint & 0x80) ? m_device->bulkIn(endpoint, static_cast<uint8_t*>(data), length, done, timeoutMs)
                              : m_device->bulkOut(endpoint, static_cast<const uint8_t*>(data), length, done, timeoutMs);
        return ResultFromSim(result);
    }
    void abort(UInt8 endpoint) override { m_device->abortEndpoint(endpoint); }
    IOReturn clearStall(UInt8 endpoint) override { return ResultFromSim(m_device->clearHalt(endpoint)); }

private:
    std::shared_ptr<sim::VirtualUsbDevice> m_device;
    DeviceRole m_role;
    UInt32 m_location;
    UInt8 m_address;
    // Atomic because openSession reads it without the registry's lock, while deny is called with
    // that lock held.
    std::atomic<bool> m_denied{false};
};

struct Plugged {
    std::shared_ptr<sim::VirtualUsbDevice> device;
    DeviceRole role;
    // Kept here as well as in the adapter, because access can be denied before an enumeration has
    // made the adapter; EnumerateVirtualDevices then passes it on.
    bool denied = false;
};

// The backend's shared state, used with `mutex` held. `plugged` lists what PlugInVirtualDevice was
// given, `configured` holds the scanners configuredLocked made, and `adapters` is filled by
// enumeration. Nothing removes a configured entry, so a scanner whose entry leaves the file and
// comes back under the same key is the same object with its state.
struct Registry {
    std::mutex mutex;
    std::vector<Plugged> plugged;
    std::map<std::string, Plugged> configured;  // by root file and entry
    // The raw key stays valid because the adapter stored under it shares ownership of the model,
    // so no new model can turn up at that address while the entry stands.
    std::map<const sim::VirtualUsbDevice*, std::shared_ptr<VirtualDevice>> adapters;
};

// Virtual devices sit on a bus of their own (250); those standing for attached devices on bus 1,
// as a first bus would be. Each takes the lowest address free on its bus.
constexpr UInt32 kVirtualBus = 0xFA;
constexpr UInt32 kAttachedBus = 0x01;

// Goes through the addresses USB allows, 1 to 127, and takes the first free one: with 1 and 3 in
// use on the bus it gives 2. The same address on the other bus is no clash. Adapters of
// disconnected models still count, as they stay in the map. Needs the registry locked.
UInt8 FreeAddress(const Registry& r, UInt32 bus)
{
    for (UInt8 address = 1; address < 128; ++address) {
        bool used = false;
        // The null test is needed: EnumerateVirtualDevices creates the new device's map slot
        // before it calls this, so that entry has no adapter yet. The bus is the top byte of the
        // location.
        for (const auto& [model, adapter] : r.adapters)
            used = used || (adapter && adapter->locationID() >> 24 == bus && adapter->address() == address);
        if (!used)
            return address;
    }
    return 127;
}

// The instance is built on the first call, and only once even when threads race for it, so it can
// also be used while other files' static objects are being set up.
Registry& registry()
{
    static Registry instance;
    return instance;
}

constexpr const char* kConfigFile = "/Library/Preferences/com.velmora.VirtualUSB.plist";
constexpr std::streamsize kConfigLimit = 1 << 20;

// The value is borrowed from the dictionary: callers must not release it, nor use it once the
// dictionary is gone. Only the temporary key made here is released.
const void* valueOf(CFDictionaryRef dict, const char* key)
{
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(dict, name);
    CFRelease(name);
    return value;
}

template <typename T>
T typed(CFDictionaryRef dict, const char* key, CFTypeID type)
{
    // Null stands for an absent key and for a value of another type alike, so readers built on
    // this treat a wrongly typed value as absent: USB11 given as a number leaves the fallback.
    // Where a wrong type must be an error, valueOf is used with a test of its own, as in
    // readNumber.
    const void* value = valueOf(dict, key);
    return value && CFGetTypeID(value) == type ? static_cast<T>(value) : nullptr;
}

bool readId(CFDictionaryRef entry, const char* key, uint16_t& id)
{
    CFNumberRef number = typed<CFNumberRef>(entry, key, CFNumberGetTypeID());
    if (!number)
        return true;  // the default stays
    // Read into a wider signed type so that a bad id is caught before narrowing: as uint16_t,
    // 65536 would turn into 0 and -1 into 65535.
    SInt32 value = -1;
    if (!CFNumberGetValue(number, kCFNumberSInt32Type, &value) || value < 0 || value > 0xFFFF)
        return false;
    id = uint16_t(value);
    return true;
}

bool readFlag(CFDictionaryRef entry, const char* key, bool fallback)
{
    CFBooleanRef flag = typed<CFBooleanRef>(entry, key, CFBooleanGetTypeID());
    return flag ? CFBooleanGetValue(flag) != 0 : fallback;
}

bool readString(CFDictionaryRef entry, const char* key, std::string& out)
{
    CFStringRef text = typed<CFStringRef>(entry, key, CFStringGetTypeID());
    if (!text)
        return true;  // the default stays
    // Holds 4095 bytes of UTF-8 and the terminator. Longer text makes the conversion fail, so it
    // is refused rather than cut short, and `out` is left as it was.
    char buffer[4096] = {};
    if (!CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return false;
    out = buffer;
    return true;
}

// What lies on the glass: "Scene" (chart, prints, text, filmholder), or "GlassImage", a PNG
// file (a relative path is taken from the configuration's folder) at "GlassImageDpi" pixels per
// inch.
bool readGlass(CFDictionaryRef entry, const std::string& configPath, sim::ScannerConfig& config)
{
    std::string scene;
    if (!readString(entry, "Scene", scene))
        return false;
    if (scene == "chart" || scene.empty())
        config.scene = sim::Scene::chart;
    else if (scene == "prints")
        config.scene = sim::Scene::prints;
    else if (scene == "text")
        config.scene = sim::Scene::text;
    else if (scene == "filmholder")
        config.scene = sim::Scene::filmHolder;
    else
        return false;
    std::string image;
    if (!readString(entry, "GlassImage", image))
        return false;
    // Keeps the configuration path up to and including its last slash: with /r/Prefs/usb.plist,
    // "a.png" becomes /r/Prefs/a.png. An absolute path is used as given.
    if (!image.empty() && image.front() != '/')
        image = configPath.substr(0, configPath.find_last_of('/') + 1) + image;
    config.glassImage = image;
    if (CFNumberRef dpi = typed<CFNumberRef>(entry, "GlassImageDpi", CFNumberGetTypeID())) {
        double value = 0;
        // The range test is written as a negation so that NaN fails too; `value < 10 || value >
        // 9600` would let it through. The number checks further down use the same form.
        if (!CFNumberGetValue(dpi, kCFNumberDoubleType, &value) || !(value >= 10 && value <= 9600))
            return false;
        config.glassImageDpi = value;
    }
    return true;
}

// A number of the dictionary within [low, high]; true, leaving `value`, when the key is absent.
bool readNumber(CFDictionaryRef dict, const char* key, double low, double high, double& value)
{
    const void* given = valueOf(dict, key);
    if (!given)
        return true;
    // Unlike typed, this refuses a value of the wrong type: GapMm given as a string fails the film
    // instead of passing as absent.
    if (CFGetTypeID(given) != CFNumberGetTypeID())
        return false;
    CFNumberRef number = static_cast<CFNumberRef>(given);
    double v = 0;
    if (!CFNumberGetValue(number, kCFNumberDoubleType, &v) || !(v >= low && v <= high))
        return false;
    value = v;
    return true;
}

// What lies in the film adapter: "Film", a name of sim::BuiltInFilm (negative35, positive35,
// slides, negative120, positive120, empty35, noholder), or a dictionary of such a name ("Kind")
// and how the strips' frames lie: "FramesPerStrip" (1 to 6; 0 or none: as many as the holder's
// window takes), "GapMm" (between frames, 0 to 10; none: the holder's usual), "FrameLengthMm"
// (120 film, 30 to 112), "ExposureStops" (an array of numbers from -6 to 6, each frame's
// exposure over or under the normal in the holder's order; at most 60) and "PicturesAlongStrip"
// (true: the pictures of frames longer along the strip than across lie along it, landscape).
bool readFilm(CFDictionaryRef entry, sim::ScannerConfig& config)
{
    // Null when "Film" is a plain name or absent; the name is then read from the entry itself.
    // When it is a dictionary the name comes from its "Kind", and the check after the read makes
    // that key compulsory.
    CFDictionaryRef film = typed<CFDictionaryRef>(entry, "Film", CFDictionaryGetTypeID());
    std::string kind;
    if (!readString(film ? film : entry, film ? "Kind" : "Film", kind))
        return false;
    if (film && kind.empty())
        return false;
    if (!kind.empty()) {
        // Looking the name up here turns an unknown film into a skipped entry with a message while
        // the file is being read.
        if (!sim::BuiltInFilm(kind.c_str()))
            return false;
        config.film = kind;
    }
    if (!film)
        return true;
    sim::StripLayout layout;
    // These values stand when the keys are absent. The file cannot give a gap of -1, as the
    // accepted range starts at 0, so a missing GapMm stays distinct from a real gap of 0.
    double frames = 0, gap = -1;
    // The floor comparison asks for a whole number: 2.5 lies within 0 to 6 but differs from its
    // floor of 2, so it is refused. An absent FrameLengthMm leaves the default of StripLayout.
    if (!readNumber(film, "FramesPerStrip", 0, 6, frames) || frames != std::floor(frames) ||
        !readNumber(film, "GapMm", 0, 10, gap) || !readNumber(film, "FrameLengthMm", 30, 112, layout.frameLengthMm))
        return false;
    layout.framesPerStrip = int(frames);
    layout.gapMm = gap;
    layout.picturesAlongStrip = readFlag(film, "PicturesAlongStrip", false);
    std::vector<double> stops;
    if (const void* value = valueOf(film, "ExposureStops")) {
        if (CFGetTypeID(value) != CFArrayGetTypeID())
            return false;
        CFArrayRef list = static_cast<CFArrayRef>(value);
        // The length is checked before the items are read, so a list of 61 is refused outright,
        // not cut to 60.
        if (CFArrayGetCount(list) > 60)
            return false;
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
            const void* item = CFArrayGetValueAtIndex(list, i);
            double v = 0;
            if (CFGetTypeID(item) != CFNumberGetTypeID() ||
                !CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberDoubleType, &v) || !(v >= -6 && v <= 6))
                return false;
            stops.push_back(v);
        }
    }
    // Layout and exposures are stored only after every check has passed. The film's name is
    // already set by then, but the caller drops the whole configuration when this returns false.
    config.filmLayout = layout;
    config.filmExposureStops = std::move(stops);
    return true;
}

// One accepted entry of the file. `fault` counts only when `faulty` is set.
struct ConfiguredScanner {
    sim::ScannerConfig config;
    DeviceRole role = DeviceRole::fallback;
    bool faulty = false;
    sim::FaultPlan fault;
};

// "Fault": a dictionary of Kind, Phase (strings) and After, Row, Scan, Count (integers); see
// sim/FaultPlan.h. True when there is none, or a good one (then `faulty`).
bool readFault(CFDictionaryRef entry, ConfiguredScanner& scanner, std::string& error)
{
    // Looked up without typed, so that a Fault of the wrong type is reported as an error and does
    // not pass for an absent one.
    const void* value = nullptr;
    {
        CFStringRef name = CFStringCreateWithCString(nullptr, "Fault", kCFStringEncodingUTF8);
        value = CFDictionaryGetValue(entry, name);
        CFRelease(name);
    }
    if (!value)
        return true;
    if (CFGetTypeID(value) != CFDictionaryGetTypeID()) {
        error = "Fault is no dictionary";
        return false;
    }
    const auto fault = static_cast<CFDictionaryRef>(value);
    // Values are passed on as text, so After given as the integer 3 or as the string "3" reaches
    // MakeFaultPlan as the same pair.
    std::vector<std::pair<std::string, std::string>> fields;
    const CFIndex count = CFDictionaryGetCount(fault);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(fault, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        // Room for 63 bytes and the terminator; a longer key makes the conversion fail and the
        // fault is refused.
        char key[64] = {};
        if (CFGetTypeID(keys[size_t(i)]) != CFStringGetTypeID() ||
            !CFStringGetCString(static_cast<CFStringRef>(keys[size_t(i)]), key, sizeof key, kCFStringEncodingUTF8)) {
            error = "a Fault key is no short string";
            return false;
        }
        const void* item = values[size_t(i)];
        std::string text;
        if (CFGetTypeID(item) == CFStringGetTypeID()) {
            char buffer[64] = {};
            if (!CFStringGetCString(static_cast<CFStringRef>(item), buffer, sizeof buffer, kCFStringEncodingUTF8)) {
                error = std::string("Fault ") + key + " is too long";
                return false;
            }
            text = buffer;
        } else if (CFGetTypeID(item) == CFNumberGetTypeID()) {
            SInt64 number = -1;
            CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt64Type, &number);
            text = std::to_string(number);
        } else {
            error = std::string("Fault ") + key + " is neither a string nor a number";
            return false;
        }
        fields.emplace_back(key, text);
    }
    if (!sim::MakeFaultPlan(fields, scanner.fault, error))
        return false;
    // Set last, so an entry whose fault was refused never counts as faulty.
    scanner.faulty = true;
    return true;
}

// "Role": "fallback" (the default: used when no scanner is attached), "preferred" (used before
// an attached one), "attached" (offered as if attached, for tests of the choice).
bool readRole(CFDictionaryRef entry, DeviceRole& role)
{
    std::string text;
    if (!readString(entry, "Role", text))
        return false;
    if (text.empty() || text == "fallback")
        role = DeviceRole::fallback;
    else if (text == "preferred")
        role = DeviceRole::preferred;
    else if (text == "attached")
        role = DeviceRole::attached;
    else
        return false;
    return true;
}

// The scanner configurations the file names; a damaged file or entry is reported and skipped.
std::vector<ConfiguredScanner> readConfiguration(const std::string& path)
{
    std::vector<ConfiguredScanner> configs;
    std::ifstream file(path, std::ios::binary);
    // A missing file is the ordinary case of no configured scanners, so it is not reported.
    if (!file)
        return configs;
    std::string bytes;
    // Asks for one byte more than the limit, which tells a file of exactly 1048576 bytes
    // (accepted) from a larger one (1048577 bytes read, refused) without reading all of it. The
    // string is then cut to what was really read.
    bytes.resize(size_t(kConfigLimit) + 1);
    file.read(bytes.data(), kConfigLimit + 1);
    bytes.resize(size_t(file.gcount()));
    if (bytes.size() > size_t(kConfigLimit)) {
        std::fprintf(stderr, "virtual USB: %s is too large, ignored\n", path.c_str());
        return configs;
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    // The data object is no longer needed once the parse is done, whether or not that succeeded;
    // from here on only `plist` has to be released, on each way out.
    CFRelease(data);
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        std::fprintf(stderr, "virtual USB: %s is not a property-list dictionary, ignored\n", path.c_str());
        if (plist)
            CFRelease(plist);
        return configs;
    }
    // The array and its items are borrowed from `plist`. What is needed is copied into `config`,
    // so the list can be released after the loop. A bad entry uses `continue`, not a return, so
    // that release is still reached and the other entries still count.
    CFArrayRef devices = typed<CFArrayRef>(static_cast<CFDictionaryRef>(plist), "Devices", CFArrayGetTypeID());
    for (CFIndex i = 0, count = devices ? CFArrayGetCount(devices) : 0; i < count; ++i) {
        const void* item = CFArrayGetValueAtIndex(devices, i);
        if (CFGetTypeID(item) != CFDictionaryGetTypeID()) {
            std::fprintf(stderr, "virtual USB: device %ld of %s is no dictionary, skipped\n", long(i), path.c_str());
            continue;
        }
        CFDictionaryRef entry = static_cast<CFDictionaryRef>(item);
        // Model may be left out; only a name that is given and differs gets the entry skipped.
        if (CFStringRef model = typed<CFStringRef>(entry, "Model", CFStringGetTypeID())) {
            char name[64] = {};
            CFStringGetCString(model, name, sizeof name, kCFStringEncodingUTF8);
            if (std::string(name) != "Velmora 5710K") {
                std::fprintf(stderr, "virtual USB: unknown model \"%s\" in %s, skipped\n", name, path.c_str());
                continue;
            }
        }
        // Made afresh for each entry: a key left out keeps the default of ScannerConfig, and
        // nothing carries over from the entry before.
        sim::ScannerConfig config;
        if (!readId(entry, "idVendor", config.vendor) || !readId(entry, "idProduct", config.product)) {
            std::fprintf(stderr, "virtual USB: device %ld of %s has a bad id, skipped\n", long(i), path.c_str());
            continue;
        }
        DeviceRole role = DeviceRole::fallback;
        if (!readRole(entry, role) || !readString(entry, "ProductName", config.productName)) {
            std::fprintf(stderr, "virtual USB: device %ld of %s has a bad Role or ProductName, skipped\n", long(i),
                         path.c_str());
            continue;
        }
        config.usb11 = readFlag(entry, "USB11", false);
        config.filmAdapter = readFlag(entry, "FilmAdapter", false);
        // "SensorNoise": the sensor's noise as a share of a real sensor's, 0 (none) to 4.
        if (CFNumberRef noise = typed<CFNumberRef>(entry, "SensorNoise", CFNumberGetTypeID())) {
            double value = 0;
            if (!CFNumberGetValue(noise, kCFNumberDoubleType, &value) || !(value >= 0 && value <= 4)) {
                std::fprintf(stderr, "virtual USB: device %ld of %s has a bad SensorNoise, skipped\n", long(i),
                             path.c_str());
                continue;
            }
            config.sensorNoise = value;
        }
        // "UnplugFile": a file whose appearance pulls the device's cable (a relative path is
        // taken from the configuration's folder).
        if (!readString(entry, "UnplugFile", config.unplugFile)) {
            std::fprintf(stderr, "virtual USB: device %ld of %s has a bad UnplugFile, skipped\n", long(i), path.c_str());
            continue;
        }
        if (!config.unplugFile.empty() && config.unplugFile.front() != '/')
            config.unplugFile = path.substr(0, path.find_last_of('/') + 1) + config.unplugFile;
        if (!readGlass(entry, path, config)) {
            std::fprintf(stderr, "virtual USB: device %ld of %s has a bad glass (Scene, GlassImage, GlassImageDpi), skipped\n",
                         long(i), path.c_str());
            continue;
        }
        if (!readFilm(entry, config)) {
            std::fprintf(stderr, "virtual USB: device %ld of %s has a bad Film (a name, or Kind, FramesPerStrip, GapMm, FrameLengthMm, ExposureStops), skipped\n",
                         long(i), path.c_str());
            continue;
        }
        ConfiguredScanner scanner;
        scanner.config = config;
        scanner.role = role;
        std::string faultError;
        if (!readFault(entry, scanner, faultError)) {
            std::fprintf(stderr, "virtual USB: device %ld of %s has a bad Fault (%s), skipped\n", long(i), path.c_str(),
                         faultError.c_str());
            continue;
        }
        // Skipped entries leave no gap: when the file's first entry is bad, its second becomes
        // element 0 of the result.
        configs.push_back(scanner);
    }
    CFRelease(plist);
    return configs;
}

// VELMORA_VIRTUAL_FAULT ("Kind=unplug,Phase=warmup,After=3") puts a fault into every scanner
// the configuration plugs in, in place of the file's own; a bad one is reported and ignored.
std::optional<sim::FaultPlan> FaultFromEnvironment()
{
    const char* text = std::getenv("VELMORA_VIRTUAL_FAULT");
    // An empty variable counts as unset, so it gives no message and the file's own fault applies.
    if (!text || !*text)
        return std::nullopt;
    sim::FaultPlan plan;
    std::string error;
    if (!sim::ParseFaultPlan(text, plan, error)) {
        std::fprintf(stderr, "virtual USB: VELMORA_VIRTUAL_FAULT ignored: %s\n", error.c_str());
        return std::nullopt;
    }
    return plan;
}

// Called with the registry locked.
std::vector<Plugged> configuredLocked(Registry& r)
{
    // The file is read again at each call, so added entries and changed roles show at the next
    // enumeration without a restart.
    const std::string path = files::LocalRoot() + kConfigFile;
    std::vector<ConfiguredScanner> configs = readConfiguration(path);
    std::vector<Plugged> scanners;
    for (size_t i = 0; i < configs.size(); ++i) {
        // The key is the file's path and the position among the accepted entries, such as path#1
        // for the second. Another root gives another path and so its own scanners.
        const std::string key = path + "#" + std::to_string(i);
        auto& slot = r.configured[key];
        // A scanner is built once per key. Later changes to its settings in the file, or to the
        // environment's fault, do not reach the existing object; only the role is taken over each
        // time.
        if (!slot.device) {
            auto scanner = std::make_shared<sim::VirtualScanner>(configs[i].config);
            if (std::optional<sim::FaultPlan> plan = FaultFromEnvironment(); plan)
                scanner->setFaultPlan(*plan, true);
            else if (configs[i].faulty)
                scanner->setFaultPlan(configs[i].fault, true);
            slot.device = scanner;
        }
        slot.role = configs[i].role;  // the device keeps its state; how it is offered follows the file
        scanners.push_back(slot);
    }
    return scanners;
}

} // namespace

void PlugInVirtualDevice(const std::shared_ptr<sim::VirtualUsbDevice>& device, DeviceRole role)
{
    if (!device)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Plugging the same device in twice changes nothing and keeps the first role. A second entry
    // would make enumeration list the device twice, through one and the same adapter.
    for (const Plugged& p : r.plugged)
        if (p.device == device)
            return;
    r.plugged.push_back({device, role});
}

void UnplugVirtualDevice(const std::shared_ptr<sim::VirtualUsbDevice>& device)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Dropping the adapter as well frees its address, and plugging the device in again starts with
    // a new adapter without owners. A client that still holds the old DevicePtr keeps that object
    // alive.
    std::erase_if(r.plugged, [&](const Plugged& p) { return p.device == device; });
    r.adapters.erase(device.get());
}

void DenyVirtualDeviceAccess(const std::shared_ptr<sim::VirtualUsbDevice>& device, bool denied)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The denial goes to two places: the plugged entry, for an adapter still to be made, and below
    // to an adapter that already exists, where the next openSession sees it.
    for (Plugged& p : r.plugged)
        if (p.device == device)
            p.denied = denied;
    if (auto it = r.adapters.find(device.get()); it != r.adapters.end() && it->second)
        it->second->deny(denied);
}

void UnplugAllVirtualDevices()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Has to come before the clear, since the list supplies the keys. Only adapters of devices
    // plugged in directly are dropped; configured scanners keep theirs, with their addresses and
    // owners.
    for (const Plugged& p : r.plugged)
        r.adapters.erase(p.device.get());
    r.plugged.clear();
}

std::vector<std::shared_ptr<sim::VirtualScanner>> ConfiguredVirtualScanners()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<sim::VirtualScanner>> scanners;
    // The static cast holds because configuredLocked is the only place that fills configured
    // slots, and it puts nothing but a VirtualScanner in them.
    for (const Plugged& p : configuredLocked(r))
        scanners.push_back(std::static_pointer_cast<sim::VirtualScanner>(p.device));
    return scanners;
}

std::vector<DevicePtr> EnumerateVirtualDevices()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A copy, so the configured scanners can be appended for this enumeration without becoming
    // plugged entries. Directly plugged devices therefore come first in the result.
    std::vector<Plugged> models = r.plugged;
    for (const Plugged& scanner : configuredLocked(r))
        models.push_back(scanner);

    std::vector<DevicePtr> devices;
    for (const Plugged& model : models) {
        // A disconnected model is left out but its adapter stays in the map, so when it connects
        // again it has the same address and location as before.
        if (!model.device->connected())
            continue;
        // Creates an empty slot for a model seen for the first time; the branch below fills it.
        // Reusing a filled one is what keeps exclusive opens in force from one enumeration to the
        // next.
        auto& adapter = r.adapters[model.device.get()];
        if (!adapter) {
            const UInt32 bus = model.role == DeviceRole::attached ? kAttachedBus : kVirtualBus;
            // The location has the bus in its top byte and the address's low four bits in the next
            // digit: address 1 gives 0xFA100000 on the virtual bus and 0x01100000 on the attached
            // one.
            const UInt8 address = FreeAddress(r, bus);
            adapter = std::make_shared<VirtualDevice>(model.device, model.role, (bus << 24) | (UInt32(address & 0x0F) << 20),
                                                      address);
            adapter->deny(model.denied);
        } else {
            adapter->refresh();
        }
        devices.push_back(adapter);
    }
    return devices;
}

} // namespace platform::usb
