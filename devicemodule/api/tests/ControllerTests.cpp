// The controller: the procedure follows the light source and hands on the device handle and
// what the first procedure learned of the scanner.

#include "devicemodule/api/tests/ProcedureFixture.h"

#include <typeinfo>

namespace apitest {
namespace {

// Fields other than the two given are zero; a test that needs another one, such as filmKind, sets
// it on the returned record before handing that to SetTPUMode.
tagTPUParameter Light(UInt8 film, UInt8 infrared)
{
    tagTPUParameter p{};
    p.film = film;
    p.infrared = infrared;
    return p;
}

TEST_F(ProcedureTest, ProcedureFollowsTheLightSourceAndKeepsTheHandle)
{
    CAPIController api;
    EXPECT_EQ(api.Mode(), CAPIController::kFlatbed);
    char* device = nullptr;
    char** handle = &device;
    api.Procedure()->SetHandle(handle);

    struct Step {
        UInt8 film, infrared;
        CAPIController::EMode mode;
        // A reference, because type_info cannot be copied; the objects that typeid yields live
        // until the program ends.
        const std::type_info& type;
    };
    // Neighbouring steps must differ in mode, and the first from the flatbed start, since the loop
    // expects a new chip at each step. The 2s check that a nonzero value other than 1 does not
    // count as on.
    const Step steps[] = {
        {1, 0, CAPIController::kFilm, typeid(CFAUScan)},
        {1, 1, CAPIController::kInfrared, typeid(CIRScan)},
        {0, 1, CAPIController::kFlatbed, typeid(CBookScan)},  // infrared only counts with film
        {1, 2, CAPIController::kFilm, typeid(CFAUScan)},
        {2, 0, CAPIController::kFlatbed, typeid(CBookScan)},
    };
    int chips = State().chipsMade;
    for (const Step& s : steps) {
        tagTPUParameter p = Light(s.film, s.infrared);
        api.SetTPUMode(&p);
        EXPECT_EQ(api.Mode(), s.mode);
        EXPECT_EQ(typeid(*api.Procedure()), s.type);
        EXPECT_EQ(api.Procedure()->GetHandle(), handle);
        // The increment must come before the next check: with 1 chip made before the loop, the
        // first step has to give 2 made and 1 deleted, so just the new procedure's chip is alive.
        EXPECT_EQ(State().chipsMade, ++chips);  // a fresh chip object each time
        EXPECT_EQ(State().chipsDeleted, chips - 1);
    }
}

TEST_F(ProcedureTest, SameLightSourceKeepsTheProcedure)
{
    CAPIController api;
    tagTPUParameter p = Light(1, 0);
    api.SetTPUMode(&p);
    CBookScan* film = api.Procedure();
    const int chips = State().chipsMade;
    p.infrared = 0;
    p.filmKind = 1;
    api.SetTPUMode(&p);
    EXPECT_EQ(api.Procedure(), film);
    // Equal pointers alone would not prove that the procedure was kept, as a new object can land
    // at a freed address; the unchanged chip count rules that out.
    EXPECT_EQ(State().chipsMade, chips);
}

TEST_F(ProcedureTest, SwitchedProcedureStartsFromWhatInitializationFound)
{
    // Two big-endian pairs, left before top: 0x016E is 366 and 0x05AC is 1452, the origin expected
    // at the end.
    writeMarkFile({0x01, 0x6E, 0x05, 0xAC});
    State().connection = 2;
    CAPIController api;
    ASSERT_EQ(api.InitializeScanner(), 1);

    // The statics change under the controller; a switch restores its copies.
    CBookScan::m_ViewLeft = 1;
    CBookScan::b_IsFindScanner = 0;
    tagTPUParameter p = Light(1, 0);
    api.SetTPUMode(&p);
    // The second switch returns to flatbed, so the values have to survive two new procedures, not
    // just one.
    p = Light(0, 0);
    api.SetTPUMode(&p);
    EXPECT_EQ(api.Procedure()->PortType(), 2u);
    EXPECT_EQ(CBookScan::m_ViewLeft, 366);
    EXPECT_EQ(CBookScan::m_ViewTop, 1452);
    EXPECT_EQ(CBookScan::b_IsFindScanner, 1u);
}

TEST_F(ProcedureTest, SwitchBeforeInitializationUsesTheControllersOwnOrigin)
{
    CAPIController api;
    tagTPUParameter p = Light(1, 0);
    api.SetTPUMode(&p);
    EXPECT_EQ(CBookScan::m_ViewLeft, 681);
    EXPECT_EQ(CBookScan::m_ViewTop, 1447);
    EXPECT_EQ(CBookScan::b_IsFindScanner, 0u);
    // FakeChipState answers connection 2 by default, so a port type of 1 shows that the switch
    // alone does not take it from the chip.
    EXPECT_EQ(api.Procedure()->PortType(), 1u);
}

TEST_F(ProcedureTest, FindScannerCopiesTheMarkFlag)
{
    CAPIController api;
    CBookScan::b_IsFindScanner = 1;
    char path[] = "/x";
    EXPECT_EQ(api.FindScannerEx(path), 1);
    // Cleared after the search, so the 1 expected below can only come from the copy the controller
    // took during FindScannerEx.
    CBookScan::b_IsFindScanner = 0;
    tagTPUParameter p = Light(1, 0);
    api.SetTPUMode(&p);
    EXPECT_EQ(CBookScan::b_IsFindScanner, 1u);
}

TEST_F(ProcedureTest, TerminateDriverAnswersSuccessWhateverTheProcedureSaid)
{
    CAPIController api;
    State().apiReturn = 0;
    EXPECT_EQ(api.TerminateDriver(), 1);
    UInt8 status = 0;
    EXPECT_EQ(api.GetScannerStatus(&status), 1);
    // The failure scripted through apiReturn still reaches the status byte, although the call
    // itself answered 1.
    EXPECT_EQ(status, kDeviceFailure);
}

TEST_F(ProcedureTest, StatusByteOutlivesLaterSuccesses)
{
    CAPIController api;
    tagScanParameter bad = Request(300, 300, 0, 0, 10, 10);
    EXPECT_EQ(api.SetScanParameter(&bad), 0);
    tagsDataStatus data{};
    SCANNERABILITYEX ability{};
    EXPECT_EQ(api.GetDataStatus(&data), 1);
    EXPECT_EQ(api.GetScannerAbilityEx(&ability), 1);
    EXPECT_EQ(api.SelfCheck(), 1);
    UInt8 status = 0;
    api.GetScannerStatus(&status);
    EXPECT_EQ(status, kDeviceBadParameter);
}

TEST_F(ProcedureTest, DestroyingTheControllerUnlinksTheChip)
{
    {
        CAPIController api;
        // Drops what construction logged, so the exact comparison below sees only the calls made
        // as the controller leaves this block.
        State().calls.clear();
    }
    EXPECT_EQ(State().calls, std::vector<std::string>{"CloseScannerLinked"});
    EXPECT_EQ(State().chipsDeleted, State().chipsMade);
}

} // namespace
} // namespace apitest
