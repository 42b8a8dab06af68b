// The plug-in as the framework binds it: factory, IUnknown object, interface objects and the
// 35 slots of the interface table.

#include "devicemodule/api/tests/PlugInFixture.h"

#include <cstring>
#include <functional>
#include <vector>

namespace apitest {
namespace {

// A view of the factory's instance as it lies in memory, used through reinterpret_cast to read and
// set its count. The order of the fields must match the plug-in's object: the table pointer, then
// the table it points to within the same object, then the count.
struct FactoryView {
    IUnknownVTbl* table;
    IUnknownVTbl functions;
    UInt32 refCount;
};

// Calls the factory directly for the refusals, then follows one instance's count from creation to
// its end through the IUnknown functions.
TEST_F(PlugInTest, FactoryMakesOnlyItsTypeAndAnswersIUnknownWithItself)
{
    // Fetched by its exported name so that the test can pass it types of its own choice, null
    // included.
    auto factory = reinterpret_cast<CFPlugInFactoryFunction>(
        CFBundleGetFunctionPointerForName(CFPlugInGetBundle(m_plugIn), CFSTR("MyFactoryFunction")));
    ASSERT_NE(factory, nullptr);
    CFUUIDRef other = MakeUUID(kDrevantInterfaceIDText);
    // An interface ID is not the plug-in's type, so the factory makes nothing for it.
    EXPECT_EQ(factory(nullptr, other), nullptr);
    EXPECT_EQ(factory(nullptr, nullptr), nullptr);
    CFRelease(other);

    IUnknownVTbl** instance = makeInstance();
    ASSERT_NE(instance, nullptr);
    auto* view = reinterpret_cast<FactoryView*>(instance);
    EXPECT_EQ(view->table, &view->functions);
    EXPECT_EQ(view->refCount, 1u);

    void* out = nullptr;
    // The IUnknown query returns the same object and counts as a reference: 1 becomes 2, AddRef
    // makes it 3 and Release brings it back to 2.
    EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kIUnknownUUID), &out), S_OK);
    EXPECT_EQ(out, instance);
    EXPECT_EQ(view->refCount, 2u);
    EXPECT_EQ((*instance)->AddRef(instance), 3u);
    EXPECT_EQ((*instance)->Release(instance), 2u);

    // Set to a non-null value first, so the null check below proves that a refused query clears
    // the output.
    out = instance;
    EXPECT_EQ((*instance)->QueryInterface(instance, BytesOf(kDrevantTypeIDText), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // Copied by value because the table lies inside the object. The null calls at the end come
    // after the object is freed and could not go through its own table.
    const IUnknownVTbl functions = view->functions;
    // A count already at 0 frees nothing.
    view->refCount = 0;
    EXPECT_EQ((*instance)->Release(instance), 0u);
    EXPECT_EQ(view->table, &view->functions);
    // Set by hand after the forced 0, to give two releases: the first leaves 1, the second reaches
    // 0 and frees the object.
    view->refCount = 2;
    EXPECT_EQ((*instance)->Release(instance), 1u);
    EXPECT_EQ((*instance)->Release(instance), 0u);  // freed
    EXPECT_EQ(functions.Release(nullptr), 0u);
    EXPECT_EQ(functions.AddRef(nullptr), 0u);
}

// Two queries on one instance give two objects with their own tables and counts, while the
// functions in the slots and the controller state behind them are shared.
TEST_F(PlugInTest, EachInterfaceQueryMakesASeparateObjectOverTheSameCalls)
{
    IUnknownVTbl** instance = makeInstance();
    ASSERT_NE(instance, nullptr);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ((*instance)->QueryInterface(instance, BytesOf(kDrevantInterfaceIDText), &first), S_OK);
    ASSERT_EQ((*instance)->QueryInterface(instance, BytesOf(kDrevantInterfaceIDText), &second), S_OK);
    // Unlike the IUnknown query, this one returns a new object with its own count of 1, so the
    // instance stays at 1 and its single release below ends it.
    EXPECT_EQ(reinterpret_cast<FactoryView*>(instance)->refCount, 1u);  // not raised by the queries
    (*instance)->Release(instance);

    // The cast holds because the header is at the start of InterfaceImpl; bind() takes the same
    // pointer as the header itself.
    auto* a = static_cast<InterfaceImpl*>(first);
    auto* b = static_cast<InterfaceImpl*>(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->header.table, &a->functions);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(a->functions.FindScannerEx, b->functions.FindScannerEx);
    // The table is read as a plain array of pointers, so that an unfilled slot is found by its
    // number without naming each function.
    const auto* slots = reinterpret_cast<void* const*>(&a->functions);
    for (int slot = 0; slot < kInterfaceSlots; ++slot)
        EXPECT_NE(slots[slot], nullptr) << slot;
    // Slots 3 on are the exported calls themselves.
    CFBundleRef bundle = CFPlugInGetBundle(m_plugIn);
    EXPECT_EQ(reinterpret_cast<void*>(a->functions.FindScannerEx),
              CFBundleGetFunctionPointerForName(bundle, CFSTR("FindScannerEx")));
    EXPECT_EQ(reinterpret_cast<void*>(a->functions.StopScanEx),
              CFBundleGetFunctionPointerForName(bundle, CFSTR("StopScanEx")));

    // Two interface objects drive the same controller.
    tagScanParameter bad{};
    // The all-zero request is refused through one object and the status read through the other,
    // which works only if the status is kept outside both.
    a->functions.SetScanParameter(&bad);
    UInt8 status = 0;
    b->functions.GetScannerStatus(&status);
    EXPECT_EQ(status, kDeviceBadParameter);

    // Release takes the address of the caller's pointer and clears it, so each object needs a
    // pointer variable of its own here.
    auto* pa = &a->header;
    auto* pb = &b->header;
    pa->table->Release(&pa);
    pb->table->Release(&pb);
}

// Retain and Release answer 0 and not the new count, so the test reads the count from the object
// itself.
TEST_F(PlugInTest, RetainReleaseAndVersionOfTheInterface)
{
    PlugInHeaderInterface* p = bind();
    ASSERT_NE(p, nullptr);
    auto* impl = reinterpret_cast<InterfaceImpl*>(p);
    const PlugInHeaderInterfaceTable& t = *p->table;
    EXPECT_EQ(t.Retain(p), 0u);
    EXPECT_EQ(impl->refCount, 2u);
    EXPECT_EQ(t.Retain(nullptr), 0u);

    PlugInAPIVersion version;
    // Filled with a pattern first, so that the words expected to be 0 must really have been
    // written.
    std::memset(&version, 0xA5, sizeof version);
    EXPECT_EQ(t.GetAPIVersion(p, &version), 0u);
    EXPECT_EQ(version.words[0], 1u);
    EXPECT_EQ(version.words[1], 0u);
    EXPECT_EQ(version.words[2], 1u);
    EXPECT_EQ(version.words[3], 0u);
    EXPECT_EQ(t.GetAPIVersion(p, nullptr), 0u);

    // Release clears the pointer it is given. Passing a copy keeps p for looking at the object,
    // whose count falls from 2 to 1.
    PlugInHeaderInterface* copy = p;
    EXPECT_EQ(t.Release(&copy), 0u);
    EXPECT_EQ(copy, nullptr);  // cleared though the object lives on
    EXPECT_EQ(impl->refCount, 1u);
    PlugInHeaderInterface* none = nullptr;
    EXPECT_EQ(t.Release(&none), 0u);
    EXPECT_EQ(t.Release(nullptr), 0u);

    impl->refCount = 0;  // a count already at 0 frees nothing
    copy = p;
    EXPECT_EQ(t.Release(&copy), 0u);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(impl->header.table, &impl->functions);
    // The count is put back to 1 and the object handed to the fixture, so that TearDown's release
    // is the one that frees it.
    impl->refCount = 1;
    m_interface = p;
}

// Drops the plug-in reference while an interface is still held. The code must stay mapped, as the
// table's functions are in it; the status call then runs through that same interface.
TEST_F(PlugInTest, CodeStaysLoadedWhileAnInterfaceLives)
{
    m_interface = bind();
    ASSERT_NE(m_interface, nullptr);
    releasePlugIn();
    ASSERT_TRUE(CodeLoaded());
    EXPECT_EQ(status(), kDeviceOK);
}

// Every exported call through its slot, on a module that has not found a scanner. The row
// order is the order of the calls; each names the result and, after 0, the status byte.
struct SlotCall {
    const char* name;
    // A std::function and not a plain function pointer, because one row captures the fixture to
    // write the mark file.
    std::function<SInt32(const PlugInHeaderInterfaceTable&)> call;
    SInt32 result;
    int status;  // -1: not read
};

// The rows run on one controller and one home folder, so each starts from what the earlier ones
// left: the status byte, the mark file, the parameters. Moving or adding a row can change the
// answers of those after it.
TEST_F(PlugInTest, EverySlotAnswersWithoutAScanner)
{
    // These are static so that the rows' lambdas can use them without a capture, and so that the
    // results can be checked after the loop.
    static char missing[] = "/Library/Nowhere/Pondrel.bundle";
    static tagScanParameter good = [] {
        tagScanParameter r{};
        r.xResolution = r.yResolution = 400;
        r.width = r.length = 800;
        r.bitsPerPixel = 24;
        return r;
    }();
    // All zero for the rejected row, which must come before GetScanParameter is handed the same
    // structure.
    static tagScanParameter bad{};
    static std::vector<UInt8> gamma(2 * 65536, 0);
    static UInt8 byte = 0;
    static unsigned short words[4] = {};
    static tagsAgData ag{};
    static tagTPUParameter light{};
    static tagADFParameter feeder{};
    static SCANNERABILITYEX ability{};
    static tagsDataStatus data{};
    static tagsButtonInfo buttons{};
    static tagsReadButtonIndex button{};
    static tagDirectionControl direction{};
    static UInt8 line[4096];

    const SlotCall rows[] = {
        {"FindScannerEx", [](auto& t) { return t.FindScannerEx(missing); }, 0, kDeviceNotFound},
        {"InitializeDriver", [](auto& t) { return t.InitializeDriver(); }, 1, -1},
        {"GetADFMode", [](auto& t) { return t.GetADFMode(&feeder); }, 1, -1},
        {"GetScannerAbilityEx", [](auto& t) { return t.GetScannerAbilityEx(&ability); }, 1, -1},
        {"SetScanParameter rejected", [](auto& t) { return t.SetScanParameter(&bad); }, 0, kDeviceBadParameter},
        {"GetScanParameter", [](auto& t) { return t.GetScanParameter(&bad); }, 1, -1},
        {"ResetScannerParameter", [](auto& t) { return t.ResetScannerParameter(nullptr); }, 1, -1},
        {"GetDataStatus", [](auto& t) { return t.GetDataStatus(&data); }, 1, -1},
        {"GetShadingData", [](auto& t) { return t.GetShadingData(words, 0, 0, 0, 0, 0); }, 1, -1},
        {"SetShadingData", [](auto& t) { return t.SetShadingData(words, 0, 0, 0, 0, 0); }, 1, -1},
        {"SetAGData", [](auto& t) { return t.SetAGData(&ag); }, 1, -1},
        {"GetAGData", [](auto& t) { return t.GetAGData(&ag); }, 1, -1},
        {"SelfCheck", [](auto& t) { return t.SelfCheck(); }, 1, -1},
        {"InitialButton", [](auto& t) { return t.InitialButton(&buttons); }, 1, -1},
        {"SetFirstGamma", [](auto& t) { return t.SetFirstGamma(gamma.data(), 1, 0); }, 1, -1},
        {"SetMaskingTable", [](auto& t) { return t.SetMaskingTable(gamma.data()); }, 1, -1},
        {"SetSecondGamma kind 4", [](auto& t) { return t.SetSecondGamma(gamma.data(), 4, 0); }, 0, kDeviceBadGamma},
        // Not "ask again": nothing answers.
        {"SetTPUMode before the mark", [](auto& t) { return t.SetTPUMode(&light); }, 0, kDeviceFailure},
        // From here on the chip's calls fail: no scanner was linked.
        {"GetTPUMode", [](auto& t) { return t.GetTPUMode(&light); }, 0, kDeviceFailure},
        {"SetSecondGamma kind 1", [](auto& t) { return t.SetSecondGamma(gamma.data(), 1, 0); }, 0, kDeviceFailure},
        {"ReadPushButton", [](auto& t) { return t.ReadPushButton(&button); }, 0, kDeviceFailure},
        // The failed chip calls have deleted the mark file; with the mark known again the
        // initialisation ends on the chip's error.
        {"InitializeScanner with the mark known",
         [this](auto& t) {
             // Written when the row runs and not when the table is built; a file made earlier
             // would be gone again by this point.
             writeMarkFile();
             return t.InitializeScanner();
         },
         0, kDeviceFailure},
        {"TerminateDriver", [](auto& t) { return t.TerminateDriver(); }, 1, -1},
        {"GetScannerStatus", [](auto& t) { return t.GetScannerStatus(&byte); }, 1, -1},
        // Steps of the scan road and calibration.
        {"SetScanParameter", [](auto& t) { return t.SetScanParameter(&good); }, 0, -1},
        {"DoCalibration", [](auto& t) { return t.DoCalibration(0, 0, 0); }, 0, kDeviceFailure},
        {"StartScan", [](auto& t) { return t.StartScan(); }, 0, kDeviceFailure},
        {"ReadScan", [](auto& t) { return t.ReadScan(&byte, line, sizeof line); }, 0, kDeviceFailure},
        {"StopScan", [](auto& t) { return t.StopScan(); }, 0, kDeviceFailure},
        // No calibration file: calibrate (2 in the byte).
        {"GetCalibrationStatus", [](auto& t) { return t.GetCalibrationStatus(&byte) && byte == 2; }, 1, -1},
        // An unlinked chip reports the carriage at home whatever moves: locked.
        {"TestScanner", [](auto& t) { return t.TestScanner(0, 0, 0, 0); }, 0, kDeviceCarriageLocked},
        // The chip's verdict; the status byte stays as it was.
        {"GetCarriagePosition", [](auto& t) { return t.GetCarriagePosition(&direction); }, 0, -1},
        {"StartScanEx", [](auto& t) { return t.StartScanEx(&direction); }, 0, kDeviceFailure},
        {"StopScanEx", [](auto& t) { return t.StopScanEx(&direction); }, 0, kDeviceFailure},
    };
    // One interface serves the rows and status() alike, since both reach it through calls().
    const PlugInHeaderInterfaceTable& t = calls();
    for (const SlotCall& row : rows) {
        EXPECT_EQ(row.call(t), row.result) << row.name;
        if (row.status >= 0) {
            // Read directly after its own row, before the next call can change the status. Rows
            // with -1 skip this, either because the byte is of no interest or because it keeps an
            // older value.
            EXPECT_EQ(status(), row.status) << row.name;
        }
    }
    EXPECT_EQ(feeder.mode, 0);
    EXPECT_STREQ(ability.portType, "USB1.1");
    EXPECT_EQ(buttons.kind, 3u);
    // The structure began all zero and was passed to SetAGData that way, so this value came from
    // the plug-in.
    EXPECT_EQ(ag.words[17], 61000);
    EXPECT_EQ(light.unitAttached, 0);
    // The InitializeScanner row wrote the file, so its absence here shows that a failing call
    // deleted it once more.
    EXPECT_FALSE(std::filesystem::exists(markFile()));
}

} // namespace
} // namespace apitest
