/*
 * Checks the standard alert call and the standard key filter without a user. Each alert takes the
 * next queued answer, or its default button when the queue is empty or names a button it lacks,
 * and leaves a record that the tests read through Shown(). Answers must therefore be queued before
 * the call they are meant for. The fixture resets this shared state around each test, so records
 * are counted from zero.
 */
#include "platform/alerts/AlertsTestAPI.h"

#include <gtest/gtest.h>

namespace {

class StandardAlertTest : public ::testing::Test {
protected:
    void SetUp() override { alerts_test::Reset(); }
    void TearDown() override { alerts_test::Reset(); }

    // The driver's alert: not movable, no help, standard filter, default button 1, optional
    // cancel button 2, on the parent window's screen.
    static SInt16 DriverAlert(const char* message, const char* explanation, bool withCancel)
    {
        Str255 msg, expl;
        ToPascal(message, msg);
        ToPascal(explanation, expl);
        static const unsigned char okText[] = "\x02OK";
        // The literal is split because C is a hex digit: written in one piece, the escape would
        // swallow the "Ca" of the caption.
        static const unsigned char cancelText[] = "\x06""Cancel";
        AlertStdAlertParamRec param{};
        param.movable = false;
        param.helpButton = false;
        EXPECT_EQ(GetStdFilterProc(&param.filterProc), noErr);
        param.defaultText = okText;
        // Without a cancel button the text is null and the button number below is 0; the two must
        // agree.
        param.cancelText = withCancel ? cancelText : nullptr;
        param.otherText = nullptr;
        param.defaultButton = kAlertStdAlertOKButton;
        param.cancelButton = withCancel ? kAlertStdAlertCancelButton : 0;
        param.position = kWindowAlertPositionParentWindowScreen;
        // Buttons are numbered from 1, so a 0 that comes back means the call set no answer.
        SInt16 hit = 0;
        EXPECT_EQ(StandardAlert(kAlertStopAlert, msg, expl, &param, &hit), noErr);
        // The alert uses the filter, so it is disposed of after the call returns.
        DisposeModalFilterUPP(param.filterProc);
        return hit;
    }

    // Writes a length byte and then the characters, with no terminator. The text must fit in 255
    // bytes; an empty one gives a length of 0, not a null string.
    static void ToPascal(const std::string& s, Str255 out)
    {
        out[0] = UInt8(s.size());
        std::copy(s.begin(), s.end(), out + 1);
    }
};

TEST_F(StandardAlertTest, DefaultAnswerScriptedAnswersAndTheRecord)
{
    EXPECT_EQ(DriverAlert("The file was not found.", "", true), 1);
    alerts_test::QueueAnswer(2);
    EXPECT_EQ(DriverAlert("Memory is full.", "Close other windows.", true), 2);

    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, "The file was not found.");
    EXPECT_EQ(shown[0].alertType, kAlertStopAlert);
    EXPECT_FALSE(shown[0].scripted);
    EXPECT_EQ(shown[1].explanation, "Close other windows.");
    EXPECT_EQ(shown[1].items[0], "OK");
    EXPECT_EQ(shown[1].items[1], "Cancel");
    // The items keep fixed places for OK, cancel and other, and a button that is not there leaves
    // an empty text.
    EXPECT_EQ(shown[1].items[2], "");
    EXPECT_EQ(shown[1].defaultItem, 1);
    EXPECT_EQ(shown[1].cancelItem, 2);
    EXPECT_EQ(shown[1].answer, 2);
    EXPECT_TRUE(shown[1].scripted);
}

TEST_F(StandardAlertTest, ScriptNamingAMissingButtonFallsBackToTheDefault)
{
    alerts_test::QueueAnswer(2);  // there is no cancel button
    alerts_test::QueueAnswer(1);
    // Both calls return 1, so the flags checked below are what tells a rejected answer from an
    // accepted one.
    EXPECT_EQ(DriverAlert("One button", "", false), 1);
    EXPECT_EQ(DriverAlert("Next", "", false), 1);
    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].rejectedScript);
    EXPECT_FALSE(shown[0].scripted);
    EXPECT_TRUE(shown[1].scripted);  // the queue went on with the next alert
}

TEST_F(StandardAlertTest, StandardTextsNullRecordAndOtherButton)
{
    SInt16 hit = 0;
    ASSERT_EQ(StandardAlert(kAlertNoteAlert, reinterpret_cast<ConstStr255Param>("\x05Hello"), nullptr, nullptr, &hit), noErr);
    // With no parameter record the alert has a single OK button, which is the default.
    EXPECT_EQ(hit, 1);
    AlertStdAlertParamRec param{false, false, nullptr, kAlertDefaultOKText, kAlertDefaultCancelText,
                                kAlertDefaultOtherText, kAlertStdAlertCancelButton, kAlertStdAlertCancelButton, 0};
    ASSERT_EQ(StandardAlert(kAlertCautionAlert, nullptr, nullptr, &param, &hit), noErr);
    EXPECT_EQ(hit, 2);  // the default button of this alert is cancel
    // Button 3 exists here because the record asks for the standard other text, so this answer is
    // accepted.
    alerts_test::QueueAnswer(3);
    ASSERT_EQ(StandardAlert(kAlertCautionAlert, nullptr, nullptr, &param, &hit), noErr);
    EXPECT_EQ(hit, 3);
    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].message, "Hello");
    EXPECT_EQ(shown[0].items[1], "");
    EXPECT_EQ(shown[1].items[0], "OK");
    EXPECT_EQ(shown[1].items[1], "Cancel");
    EXPECT_EQ(shown[1].items[2], "Don't Save");
    // An unknown alert type is refused with an error.
    EXPECT_EQ(StandardAlert(7, nullptr, nullptr, nullptr, &hit), paramErr);
}

TEST_F(StandardAlertTest, StandardFilterMapsKeysToItems)
{
    ModalFilterUPP filter = nullptr;
    ASSERT_EQ(GetStdFilterProc(&filter), noErr);
    struct Case {
        UInt8 charCode;
        EventModifiers modifiers;
        bool taken;
        DialogItemIndex item;
    };
    // Return and Enter choose item 1; Escape and Command-period choose item 2. A period without
    // Command and an ordinary letter are not taken and leave the item at 0.
    const Case cases[] = {
        {kReturnCharCode, 0, true, 1}, {kEnterCharCode, 0, true, 1}, {kEscapeCharCode, 0, true, 2},
        {'.', cmdKey, true, 2},       {'.', 0, false, 0},           {'a', 0, false, 0},
    };
    for (const Case& c : cases) {
        EventRecord e{keyDown, c.charCode, 0, {0, 0}, c.modifiers};
        DialogItemIndex item = 0;
        // The character is printed as a number on failure, since several of these codes have no
        // visible form.
        EXPECT_EQ(InvokeModalFilterUPP(nullptr, &e, &item, filter), c.taken) << int(c.charCode);
        EXPECT_EQ(item, c.item);
    }
}

}  // namespace
