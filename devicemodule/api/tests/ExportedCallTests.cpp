// The exported call outside the interface table that binds the chip driver to a device.

#include "devicemodule/api/ExportedCalls.h"
#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/TransportBinding.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SetScannerHandleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        gScannerHandle = nullptr;
        std::memset(gDeviceProperty, 0, sizeof gDeviceProperty);
        Uapi_Ret = 0;
    }
    static uintptr_t LoggedHandle()
    {
        uintptr_t logged = 0;
        std::memcpy(&logged, gDeviceProperty, sizeof logged);
        return logged;
    }
};

TEST_F(SetScannerHandleTest, NamesTheOpenContextByItsLow32Bits)
{
    // No transport bundle is bound, so the chip's requests fail harmlessly.
    const uintptr_t context = (uintptr_t(0x5A) << 32) | 0x1234ABCD;
    gScannerHandle = reinterpret_cast<SScannerHandle>(context);
    EXPECT_EQ(SetScannerHandle(0x1234ABCD), 1);
    EXPECT_EQ(LoggedHandle(), context);
}

TEST_F(SetScannerHandleTest, AnyOtherHandleBindsNothing)
{
    EXPECT_EQ(SetScannerHandle(0x1234ABCD), 0);  // no context open
    gScannerHandle = reinterpret_cast<SScannerHandle>((uintptr_t(0x5A) << 32) | 0x1234ABCD);
    EXPECT_EQ(SetScannerHandle(0x1234ABCE), 0);
    EXPECT_EQ(SetScannerHandle(0), 0);
    EXPECT_EQ(LoggedHandle(), 0u);
    EXPECT_EQ(Uapi_Ret, 0);
}

} // namespace
