// A chip for the procedure tests: answers from a shared, scriptable state and records what the
// procedure asked of it. Installed through SetChipMakerForTests, so each procedure object the
// controller makes gets a fresh FakeChip over the same state.
#pragma once

#include "devicemodule/api/ChipMaker.h"
#include "devicemodule/chip/ChipApi.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace apitest {

// Scripted answers and recorded requests live here rather than in the chip, so they outlast each
// FakeChip that a controller deletes when it changes procedure. A test sets the answers first,
// runs the procedure, then reads the records; both go through the single object that State
// returns. Nothing in this header resets it, so values and counts carry on until something assigns
// them again.
struct FakeChipState {
    // Answers.
    int apiReturn = 1;
    int watchdog = 0;
    int motorMoving = 0;
    int atHome = 1;
    unsigned char deviceStatus1 = 0;  // 0: film adapter unit attached
    unsigned short buttons = 0;
    unsigned char connection = 2;  // chip property byte 14
    int linked = 1;
    std::array<int, 3> lampOn = {0, 0, 0};
    std::map<unsigned char, unsigned char> registers;
    int dummyOk = 0;  // the dummy-line table knows the resolution
    unsigned char dummyCount = 0;

    // What was asked.
    int chipsMade = 0;
    int chipsDeleted = 0;
    std::vector<std::string> calls;
    std::map<unsigned char, unsigned char> written;
    // Holds 0xFFFF until SetLampTimeout is called; a call that passes 0xFFFF looks the same as no
    // call.
    unsigned short lampTimeout = 0xFFFF;
    unsigned short luminanceEx = 0;
    // The setter takes an unsigned char, so -1 can only mean that no luminance was set.
    int luminance = -1;
    std::vector<int> ccdPower;
    // Lamp 2 switched on is recorded as 21 and switched off as 20, in call order.
    std::vector<int> lampSwitches;  // lamp * 10 + on
    char** handle = nullptr;

    // Matches whole names, and finds only methods that call log; for the others the answer is 0
    // however often they ran.
    int count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call;
        return n;
    }
};

inline FakeChipState& State()
{
    // Being a local static of an inline function, this is one object for all source files that
    // include the header, built on first use.
    static FakeChipState state;
    return state;
}

class FakeChip : public CChip {
public:
    FakeChip() { ++s().chipsMade; }
    ~FakeChip() override { ++s().chipsDeleted; }

    int CheckScannerLinked(char*) override { return log("CheckScannerLinked"), s().linked; }
    // Kept in the chip and not in the shared state: a fresh chip has a null handle until it is
    // given one, so a handle lost in a change of procedure shows up.
    void SetHandle(char** handle) override { m_Handle = handle; }
    char** GetHandle() override { return m_Handle; }
    void CloseScannerLinked() override { log("CloseScannerLinked"); }
    void InitiateAsic() override { log("InitiateAsic"); }
    void ClearOffAsic() override { log("ClearOffAsic"); }
    void GetAsicProperty(unsigned char* size, void* record) override
    {
        log("GetAsicProperty");
        // The record is taken for an SAsicProperty only at this size. For other sizes it stays
        // untouched, and even here the fields besides connection keep the caller's values.
        if (*size == 28)
            static_cast<SAsicProperty*>(record)->connection = s().connection;
    }
    void LogDeviceProperty(unsigned char*, void*) override {}
    unsigned char GetDeviceStatus(unsigned char selector) override
    {
        return selector == 1 ? s().deviceStatus1 : 0;
    }
    unsigned short GetButtonStatus() override { return s().buttons; }
    int GetMotorStatus() override { return s().motorMoving; }
    int GetCoverStatus() override { return 0; }
    int GetHomeSensorStatus() override { return s().atHome; }
    // The bound keeps the index inside the three-element array; higher lamp numbers read as off.
    int GetLampStatus(unsigned char lamp) override { return lamp < 3 ? s().lampOn[lamp] : 0; }
    void SetLampTimeout(unsigned short timeout) override { s().lampTimeout = timeout; }
    void SetLampLuminance(unsigned char level) override { s().luminance = level; }
    void SetAspClamping(unsigned char*) override {}
    void SetAspOffset(short*) override {}
    void SetAspGainCode(unsigned char*) override {}
    void SwitchAsicPower(unsigned char) override {}
    void SwitchBulbPower(unsigned char, unsigned char) override {}
    void SwitchLampPower(unsigned char lamp, unsigned char on) override
    {
        // Recorded before the range check, so a switch of an unknown lamp still shows in the list,
        // while only lamps 0 to 2 change what GetLampStatus answers.
        s().lampSwitches.push_back(lamp * 10 + on);
        if (lamp < 3)
            s().lampOn[lamp] = on;
    }
    void SwitchMotorPower(unsigned char) override {}
    void SwitchHomeSensor(unsigned char) override {}
    void StartAutoGoHome(double) override {}
    void AutoRunMotor(double, int) override {}
    void ReadDataCache(unsigned char*) override {}
    void SaveDataCache(unsigned char*) override {}
    void ReadNvram(unsigned char, unsigned char, void*) override {}
    void WriteNvram(unsigned char, unsigned char, void*) override {}
    void DownLoadShadingData(unsigned char, unsigned short, void*) override {}
    void DownLoadGammaTable(void*) override {}
    void SendScanParameter(unsigned char*, void*) override {}
    // The buffer is left as it was, so a test gets no image data from this chip.
    unsigned char ReadScanData(unsigned short, void*, int) override { return 0; }
    void CancelScan() override {}
    void SetSlopeData(int, int, int, int, int) override {}
    void SwitchMotorPhase(unsigned char) override {}
    void SwitchCCDPower(unsigned char on) override { s().ccdPower.push_back(on); }
    void SetMotorSelfTest(unsigned char, unsigned char, unsigned char, UInt32) override {}
    int GetReturnStatus() override { return s().apiReturn; }
    int CheckHomeSensorState() override { return 1; }
    unsigned short GetMotorPosition() override { return 0; }
    // Answers 1 at once whatever motorMoving says; the log entry is the only trace of the wait.
    int WaitForMotorStill(int) override { return log("WaitForMotorStill"), 1; }
    int SelectHomeSensor(unsigned short) override { return 1; }
    int SetMotorPhase(int, int) override { return 1; }
    void SetLampLuminanceEx(unsigned short on) override { s().luminanceEx = on; }
    int SetDefaultGainOffset() override { return 1; }
    int CalculateDummyLine(unsigned short, unsigned short, int, unsigned char* count) override
    {
        // When the resolution is unknown the caller's count is not written, so it keeps the value
        // it had before the call.
        if (s().dummyOk)
            *count = s().dummyCount;
        return s().dummyOk;
    }
    int ReadDRam(unsigned short, UInt32, unsigned char*) override { return 0; }
    int WriteDRam(unsigned short, UInt32, unsigned char*) override { return 0; }
    // A register that was not scripted reads as 0, and the lookup adds it to the map. Values from
    // WriteRegister go to a separate map, so reading back does not return them.
    int ReadRegister(unsigned char reg, unsigned char* value) override
    {
        *value = s().registers[reg];
        return 1;
    }
    int WriteRegister(unsigned char reg, unsigned char value) override
    {
        // Keeps the last value per register; earlier writes and the order between registers are
        // lost.
        s().written[reg] = value;
        return 1;
    }
    int SetSlowMoveSlopeData(int, int, int, int, int, double) override { return 1; }
    // Shares its field with GetReturnStatus, so one assignment scripts both answers.
    int GetAPIReturn() override { return s().apiReturn; }
    int GetWatchDogStatus() override { return s().watchdog; }

private:
    static FakeChipState& s() { return State(); }
    // Stores the name alone, without arguments, in the order of the calls.
    static void log(const char* call) { s().calls.push_back(call); }

    char** m_Handle = nullptr;
};

// Each call allocates a new chip that the caller has to delete; chipsMade and chipsDeleted agree
// only once that has happened.
inline CChip* MakeFakeChip() { return new FakeChip; }

} // namespace apitest
