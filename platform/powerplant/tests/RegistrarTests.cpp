// The class table: classes by four-character id, replacement, unknown ids, implementation
// classes made with their own id, and objects made as attachables with the right address.
#include <gtest/gtest.h>

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LHandleStream.h"
#include "platform/powerplant/URegistrar.h"

namespace {

// Stands for the ordinary case, a class made from a stream alone. It keeps the pointer so the test
// can see that the caller's stream was handed through.
struct Plain {
    static constexpr ClassIDT class_ID = 'iFbt';
    explicit Plain(LStream* s) : stream(s) {}
    LStream* stream;
};

// With an imp_class_ID the constructor gets that id as a second argument, whatever id the class
// was registered under: made as 'pBut', it still receives 'iFbt'.
struct WithImp {
    static constexpr ClassIDT class_ID = 'fBut';
    static constexpr ClassIDT imp_class_ID = 'iFbt';
    WithImp(LStream*, ClassIDT imp) : impID(imp) {}
    ClassIDT impID;
};

// An attachable that is not the first base, so its LAttachable part sits at an offset.
struct Padding {
    virtual ~Padding() = default;
    char bytes[24] = {};
};
struct Frame : Padding, LAttachable {
    static constexpr ClassIDT class_ID = 'FrmA';
    explicit Frame(LStream*) {}
};

class RegistrarTest : public ::testing::Test {
protected:
    // The table is static, so its entries would otherwise reach the next test.
    ~RegistrarTest() override { URegistrar::DisposeClassTable(); }
};

TEST_F(RegistrarTest, ClassesByFourCharacterId)
{
    TRegistrar<Plain>::Register();
    // Registered under the given id only; its own class_ID, 'fBut', stays unknown.
    RegisterClassID_(WithImp, 'pBut');
    EXPECT_TRUE(URegistrar::ClassIsRegistered('iFbt'));
    EXPECT_TRUE(URegistrar::ClassIsRegistered('pBut'));
    EXPECT_FALSE(URegistrar::ClassIsRegistered('fBut'));

    LHandleStream stream;
    auto* plain = static_cast<Plain*>(URegistrar::CreateObject('iFbt', &stream));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->stream, &stream);
    // CreateObject returns an untyped pointer, so the cast must name the exact class before the
    // delete.
    delete plain;
    auto* button = static_cast<WithImp*>(URegistrar::CreateObject('pBut', &stream));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->impID, ClassIDT('iFbt'));
    delete button;

    testing::internal::CaptureStderr();
    EXPECT_EQ(URegistrar::CreateObject('none', &stream), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(URegistrar::CreateAttachable('iFbt', &stream), nullptr);  // not an attachable

    // A second registration replaces the first.
    RegisterClassID_(WithImp, 'iFbt');
    auto* replaced = static_cast<WithImp*>(URegistrar::CreateObject('iFbt', &stream));
    EXPECT_EQ(replaced->impID, ClassIDT('iFbt'));
    delete replaced;
    // Two ids, 'iFbt' and 'pBut'; the replacement took over an entry and added none.
    EXPECT_EQ(URegistrar::CountClasses(), 2u);

    URegistrar::DisposeClassTable();
    EXPECT_FALSE(URegistrar::ClassIsRegistered('iFbt'));
    EXPECT_EQ(URegistrar::CountClasses(), 0u);
}

TEST_F(RegistrarTest, AttachablesComeBackAtTheirOwnAddress)
{
    RegisterClass_(Frame);
    LHandleStream stream;
    LAttachable* made = URegistrar::CreateAttachable('FrmA', &stream);
    ASSERT_NE(made, nullptr);
    auto* frame = dynamic_cast<Frame*>(made);
    ASSERT_NE(frame, nullptr);
    // The LAttachable part lies behind Padding, so a pointer to the start of the object would be
    // wrong here.
    EXPECT_NE(static_cast<void*>(frame), static_cast<void*>(made));
    made->AddAttachment(new LAttachment(1, false));
    // The attachment answers message 1 and was made with false for running the host's own action,
    // which is the result that comes back.
    EXPECT_FALSE(made->ExecuteAttachments(1, nullptr));
    delete frame;
}

} // namespace
