// The native transfer's picture file "~LVImage.tmp" in the driver's private temporary folder:
// its removal, which a file held open elsewhere keeps waiting only a few seconds before it
// says so.
#include "ControllerFixture.h"
#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacErrors.h"

#include <chrono>

namespace {

using namespace controllertest;

TEST_F(ControllerTest, ABusyPictureFileIsTriedAgainAFewTimesThenReported)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    ASSERT_EQ(kFindPrivateTempFolder(&volume, &folder), noErr);
    FSSpec spec{};
    FSMakeFSSpec(volume, folder, reinterpret_cast<ConstStr255Param>("\x0C~LVImage.tmp"), &spec);
    ASSERT_EQ(FSpCreate(&spec, 0x3F3F3F3F, 'PICT', smSystemScript), noErr); // '????'
    SInt16 held = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &held), noErr);
    const auto start = std::chrono::steady_clock::now();
    m_iop->DelImagePctTmpFile();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Three waits of 60 ticks, then it gives up and the user is told.
    EXPECT_GE(seconds, 2.9);
    EXPECT_LT(seconds, 10.0);
    FInfo info;
    EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);

    FSClose(held);
    m_iop->DelImagePctTmpFile();
    EXPECT_EQ(FSpGetFInfo(&spec, &info), fnfErr);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    m_iop->DelImagePctTmpFile();  // nothing there: nothing to say
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
}

} // namespace
