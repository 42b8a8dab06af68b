// A program of its own: the number parts and the user's decimal point are read once per
// process. Without 'NoPt' 200 in the resource chain the reader throws its resource error; with
// the framework's file and ',' as the user's decimal point, text uses ',' on screen.
#include "framework/engine/NumberText.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "platform/core/IntlResources.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST(NumberLocaleTest, MissingNumberPartsThrowThenCommaDecimalPoint)
{
    IntlSetNumberSeparators(',', '.');
    const Str255 one = {3, '1', ',', '5'};
    try {
        StrToDouble(one, true);
        ADD_FAILURE() << "read without number parts";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), resNotFound);
    }

    const SInt16 ref = OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm);
    ASSERT_NE(ref, -1);
    EXPECT_EQ(GetLocalizedDecPointChar(), ',');
    EXPECT_DOUBLE_EQ(StrToDouble(one, true), 1.5);
    const Str255 negative = {6, '-', '0', ',', '2', '5', '0'};
    EXPECT_DOUBLE_EQ(StrToDouble(negative, true), -0.25);
    const Str255 plain = {4, '2', '.', '7', '5'};
    EXPECT_DOUBLE_EQ(StrToDouble(plain, false), 2.75);

    Str255 out;
    DoubleToStr(2.999, out, 2);
    EXPECT_EQ(Text(out), "2,99");
    DoubleToStr(12.5, out, 0);
    EXPECT_EQ(Text(out), "12");
    LStr255 cut("12,50");
    CutZero(cut);
    EXPECT_EQ(Text(cut), "12,5");
    LStr255 whole("3,00");
    CutZero(whole);
    EXPECT_EQ(Text(whole), "3");

    // Lengths pass through the localised text when rounded.
    double v = 1.239;
    CImageValue::RoundValue(v, 2);
    EXPECT_DOUBLE_EQ(v, 1.23);
    v = 2.9999996;
    CImageValue::OmitValue(v, 2);
    EXPECT_DOUBLE_EQ(v, 3.0);
    CImageValue typed;
    const Str255 text = {4, '2', ',', '5', '4'};
    CImageValue::MakeValue(text, 100.0, CImageValue::kCentimeters, typed);
    EXPECT_DOUBLE_EQ(typed.in, 1.0);
    EXPECT_DOUBLE_EQ(typed.px, 100.0);
    CloseResFile(ref);
}

} // namespace
