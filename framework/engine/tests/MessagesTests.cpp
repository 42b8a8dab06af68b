// Messages and alerts: every code's text, kind and buttons; what ShowMessage shows and answers;
// the text-only mode; the resolution list; the texts' placeholders; the alert-check records of
// the preferences file. The framework's resource file (its message texts) is current.
#include "FrameworkResources.h"
#include "framework/engine/DialogAlert.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/FileResources.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LWindow.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/UITestDriver.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the message functions to the item numbers of the string lists: the table tests read the
// expected text from the same resources, so rewording an item does not break them. Word collects
// the outputs of one lookup, Item reads the expected text and Filled prints the parameters into
// it. The ShowMessage tests send the same codes through a scripted alert layer that queues answers
// and records what was shown, and since that record outlives a test it is reset around each of
// them. The alert-check tests work on a preferences file and drive dialogs through an idle-time
// object that clicks and types. Every lookup needs the resources, so a static initialiser
// registers their environment, which googletest owns and sets up before the first test.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The buffer starts as an empty Pascal string, so an item that does not exist comes back as "" and
// the callers can test for that.
std::string Item(SInt16 list, SInt16 item)
{
    Str255 s = {0};
    GetIndString(s, list, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string FromPascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The conversions of a format item, in order ("d", "s", ".1f" ...); "%%" is none.
std::vector<std::string> Conversions(const std::string& format)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < format.size(); ++i) {
        // Scans from each percent sign over flags, width and precision to the conversion letter.
        // For "%.1f" at 0, j stops at 3 on the f and substr(1, 3) gives ".1f".
        if (format[i] != '%')
            continue;
        size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        // The bound is needed as well as the set: strchr also finds the terminating zero of its
        // string, so a zero character would count as a member of the set.
        while (j < format.size() && std::strchr("0123456789.-+ #", format[j]))
            ++j;
        // A lone percent sign at the end of the text adds an empty conversion, so it shows up as a
        // difference and is not passed over.
        found.push_back(format.substr(i + 1, j + 1 - (i + 1)));
        i = j;
    }
    return found;
}

// The item with each conversion replaced by the next text, "%%" by "%".
std::string Filled(const std::string& format, std::vector<std::string> texts)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        while (std::strchr("0123456789.-+ #", format[j]))
            ++j;
        // The texts go in exactly as given, whatever precision the conversion asks for, so callers
        // pass "123.5" for "%.1f". With too few texts at() throws and the test fails; surplus
        // texts are ignored.
        out += texts.at(next++);
        i = j;
    }
    return out;
}

// The start values -1 and 0xFF are no kind or button set that a test expects, so an output the
// lookup leaves unwritten is noticed.
struct Wording {
    std::string message;
    std::string explanation;
    short kind = -1;
    unsigned char buttons = 0xFF;
    bool alert = false;
};

// The sign picks the function: negative codes are driver errors, zero and positive ones device
// statuses. What param points to depends on the code, and null stands for no parameter.
Wording Word(short code, void* param = nullptr)
{
    Str255 message = {0};
    Str255 explanation = {0};
    Wording w;
    w.alert = code < 0 ? DriverError(code, message, explanation, &w.kind, &w.buttons, param)
                       : ScannerError(code, message, explanation, &w.kind, &w.buttons, param);
    w.message = FromPascal(message);
    w.explanation = FromPascal(explanation);
    return w;
}

struct PlainRow {
    short code;
    SInt16 list;
    SInt16 item;
    // 0 is a stop alert, 1 a note and 2 a caution, as the ShowMessage tests below see them on
    // screen.
    short kind;
    // Index of the button set, as ButtonTextsTest lists them: 0 is OK alone, 1 is OK and Cancel, 2
    // is Yes and No, 4 is No and Yes.
    unsigned char buttons;
};

// Every code whose text is a whole item, with its kind and buttons.
const PlainRow kPlainRows[] = {
    {-27, 16020, 2, 0, 0},     {-33, 16021, 9, 0, 0},     {-34, 16021, 9, 0, 0},
    {-43, 16021, 8, 0, 0},     {-108, 16021, 7, 0, 0},    {-20001, 16023, 1, 1, 2},
    {-20003, 16021, 4, 1, 4},  {-20004, 16021, 6, 2, 0},  {-20006, 16021, 10, 0, 0},
    {-20007, 16021, 5, 2, 0},  {-20010, 16024, 4, 2, 0},  {-20011, 16021, 1, 2, 0},
    {-20013, 16021, 7, 0, 0},  {-20014, 16023, 2, 2, 0},  {-20015, 16021, 16, 1, 0},
    {-20016, 16023, 3, 1, 1},  {-20017, 16024, 1, 2, 0},  {-20018, 16024, 5, 2, 0},
    {-20019, 16024, 6, 2, 0},  {-20020, 16021, 2, 2, 0},  {-20023, 16026, 1, 2, 1},
    {-20024, 16020, 4, 0, 0},  {-20025, 16021, 14, 2, 0}, {-20028, 16023, 4, 2, 1},
    {-20030, 16026, 2, 2, 1},  {-20031, 16021, 18, 2, 0}, {-20032, 16021, 19, 2, 1},
    {-20036, 16023, 9, 2, 0},  {-20039, 16026, 3, 2, 1},  {-20040, 16021, 23, 1, 0},
    {-20044, 16021, 26, 2, 1}, {-20045, 16023, 11, 2, 1}, {-20047, 16026, 4, 2, 1},
    {-20048, 16023, 12, 2, 1}, {-20049, 16023, 13, 2, 1}, {-20050, 16023, 14, 2, 1},
    {-20052, 16023, 15, 1, 2}, {-20054, 16028, 1, 2, 0},  {-20060, 16028, 7, 2, 0},
    {-20063, 16026, 5, 2, 1},  {-20064, 16026, 6, 2, 0},  {-20065, 16021, 29, 2, 0},
    // Codes without a row of their own: the generic driver text.
    {-1, 16021, 13, 0, 0},     {-20005, 16021, 13, 0, 0}, {-20066, 16021, 13, 0, 0},
    {-32768, 16021, 13, 0, 0},
    // Device statuses.
    {1, 16020, 2, 0, 0},       {3, 16020, 2, 0, 0},       {155, 16020, 2, 0, 0},
    {172, 16020, 2, 0, 0},     {173, 16020, 2, 0, 0},     {174, 16020, 2, 0, 0},
    {250, 16020, 2, 0, 0},     {176, 16020, 3, 0, 0},     {179, 16020, 3, 0, 0},
    {152, 16021, 7, 0, 0},     {252, 16024, 6, 0, 0},
};

TEST(MessageTableTest, EveryCodeChoosesItsItemKindAndButtons)
{
    for (const PlainRow& row : kPlainRows) {
        SCOPED_TRACE(row.code);
        const Wording w = Word(row.code);
        EXPECT_TRUE(w.alert);
        const std::string expected = Item(row.list, row.item);
        // Without this check a missing item would compare "" with an equally empty message and the
        // row would pass.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(w.message, expected);
        EXPECT_EQ(w.explanation, "");
        EXPECT_EQ(w.kind, row.kind);
        EXPECT_EQ(w.buttons, row.buttons);
    }
}

TEST(MessageTableTest, NothingAndCancelShowNothing)
{
    for (short code : {short(0), short(-128), short(162)}) {
        SCOPED_TRACE(code);
        const Wording w = Word(code);
        EXPECT_FALSE(w.alert);
        EXPECT_EQ(w.message, "");
        // Kind and buttons are written as 0 even though there is no alert; Wording starts them at
        // -1 and 0xFF, so an early return that left them alone would fail here.
        EXPECT_EQ(w.kind, 0);
        EXPECT_EQ(w.buttons, 0);
    }
}

TEST(MessageTableTest, LampAndFilmUnitStatusesExplainAsANote)
{
    for (short code : {7, 11, 107, 108, 178, 181}) {
        SCOPED_TRACE(code);
        const Wording w = Word(code);
        EXPECT_EQ(w.message, Item(16020, 5));
        EXPECT_EQ(w.explanation, Item(16020, 6));
        EXPECT_EQ(w.kind, 1);
        EXPECT_EQ(w.buttons, 0);
    }
    // A status without a row of its own gets the generic item with its number printed into it, as
    // a stop alert.
    const Wording other = Word(200);
    EXPECT_EQ(other.message, Filled(Item(16020, 1), {"200"}));
    EXPECT_EQ(other.kind, 0);
}

TEST(MessageTableTest, FormatRowsPrintTheirParameters)
{
    // Builds a full 256-byte Pascal string: the length in byte 0, the characters after it, zeros
    // to the end. The vector must outlive the lookups, since the rows keep only its data pointer.
    auto pascal = [](const char* s) {
        std::vector<unsigned char> p(256, 0);
        p[0] = UInt8(std::strlen(s));
        std::memcpy(p.data() + 1, s, p[0]);
        return p;
    };
    std::vector<unsigned char> name = pascal("Postcard");

    struct Row {
        short code;
        // Its meaning changes with the code: a Pascal name, a double, an array, a record, a flag
        // byte, or for -20012 no address at all but two 16-bit numbers packed into the pointer
        // value.
        void* param;
        SInt16 list;
        SInt16 item;
        std::vector<std::string> printed;
        short kind;
        unsigned char buttons;
    };
    // Printed with one decimal this gives 123.5, which tests the rounding as well as the
    // conversion.
    const double megabytes = 123.45;
    // Only the first two entries are printed; the last two must leave no trace in the message.
    const int32_t limits[4] = {21000, 30000, 0, 16};
    const int32_t resolutions[2] = {0x10019, 300}; // only the low 16 bits print
    // The low half of 0x10019 is 0x19, so this pair has to print as 25 and 300.
    SResParam pair{2, resolutions};
    // A nonzero flag byte selects another item for the same code: 17 in place of 16 for -20015,
    // and 28 in place of 23 for -20040.
    UInt8 uiOff = 1;
    const Row rows[] = {
        {-37, nullptr, 16024, 3, {"xxx.txt"}, 2, 0},
        {-20002, nullptr, 16021, 3, {"ABC"}, 2, 1},
        {-20022, nullptr, 16024, 2, {"xxx.txt"}, 2, 0},
        {-20012, reinterpret_cast<void*>(uintptr_t(MakeUInt32_(25, 400))), 16021, 12, {"25", "400"}, 2, 0},
        {-20026, &pair, 16021, 12, {"25", "300"}, 2, 0},
        {-20033, name.data(), 16021, 20, {"Postcard"}, 2, 1},
        {-20037, name.data(), 16021, 27, {"Postcard"}, 2, 0},
        {-20038, name.data(), 16021, 22, {"Postcard"}, 2, 0},
        {-20042, name.data(), 16021, 24, {"Postcard"}, 2, 0},
        {-20046, name.data(), 16021, 24, {"Postcard"}, 2, 0},
        {-20043, const_cast<double*>(&megabytes), 16021, 25, {"123.5"}, 2, 1},
        {-20053, const_cast<int32_t*>(limits), 16023, 16, {"21000", "30000"}, 2, 0},
        {-20055, name.data(), 16028, 2, {"Postcard"}, 2, 1},
        {-20056, name.data(), 16028, 3, {"Postcard"}, 2, 0},
        {-20061, name.data(), 16028, 8, {"Postcard"}, 2, 1},
        {-20070, name.data(), 16021, 15, {"Postcard"}, 0, 0},
        {-20015, &uiOff, 16021, 17, {}, 1, 0},
        {-20040, &uiOff, 16021, 28, {}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const Wording w = Word(row.code, row.param);
        EXPECT_TRUE(w.alert);
        EXPECT_EQ(w.message, Filled(Item(row.list, row.item), row.printed));
        EXPECT_EQ(w.kind, row.kind);
        EXPECT_EQ(w.buttons, row.buttons);
    }
    UInt8 uiOn = 0;
    // A zero flag gives the same item as no parameter at all, which is the row for -20040 in
    // kPlainRows.
    EXPECT_EQ(Word(-20040, &uiOn).message, Item(16021, 23));
}

TEST(MessageTableTest, RecordRowsWithoutTheirRecordStayEmpty)
{
    // The output limits without a record: no text and the kind stays stop.
    const Wording limits = Word(-20053);
    // It still counts as an alert although its text is empty, so a caller cannot take an empty
    // message to mean that there is nothing to show.
    EXPECT_TRUE(limits.alert);
    EXPECT_EQ(limits.message, "");
    EXPECT_EQ(limits.kind, 0);
    for (short code : {short(-20062), short(-20009), short(-20026), short(-20043)}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Word(code).message, "");
    }
    // A name parameter that is absent prints as nothing.
    EXPECT_EQ(Word(-20055).message, Filled(Item(16028, 2), {""}));
}

TEST(MessageTableTest, OutputSizeRangeInItsUnit)
{
    // The third member is the unit, and 5 is pixels. Pixel limits are clamped to the unsigned
    // 32-bit range: -3 prints as 0 and 5e9 as 4294967295.
    SCropErrorParam pixels{-3.0, 5e9, 5};
    EXPECT_EQ(Word(-20062, &pixels).message, Filled(Item(16028, 4), {"0", "4294967295"}));
    // Pixels are cut to whole numbers, not rounded: 48.9 prints as 48.
    SCropErrorParam pixelsInside{48.9, 21000.0, 5};
    EXPECT_EQ(Word(-20062, &pixelsInside).message, Filled(Item(16028, 4), {"48", "21000"}));
    // Unit 1 is centimetres, printed with two decimals, so 0.4064 becomes 0.41.
    SCropErrorParam centimetres{0.4064, 21.59, 1};
    EXPECT_EQ(Word(-20062, &centimetres).message, Filled(Item(16028, 5), {"0.41", "21.59"}));
    // Unit 0 is inches, also with two decimals, and trailing zeros stay: 8.5 prints as 8.50.
    SCropErrorParam inches{0.16, 8.5, 0};
    const Wording w = Word(-20062, &inches);
    EXPECT_EQ(w.message, Filled(Item(16028, 6), {"0.16", "8.50"}));
    EXPECT_EQ(w.kind, 2);
    // The unsigned form checked next is the same 16-bit pattern: 45474 - 65536 = -20062.
    EXPECT_EQ(w.buttons, 0);
    // The custom-size page passes the codes as unsigned numbers; as message codes they are the same.
    EXPECT_EQ(Word(short(45474), &inches).message, w.message);
}

// Every item used as a format carries exactly the conversions its code prints; every other
// item carries none, since it is shown as it stands.
TEST(MessageTextsTest, FormatsCarryExactlyTheirPlaceholders)
{
    struct Format {
        SInt16 list;
        SInt16 item;
        std::vector<std::string> conversions;
    };
    const std::vector<std::string> resolutionList(6, "d");
    const Format formats[] = {
        {16020, 1, {"d"}},         {16021, 3, {"s"}},       {16021, 11, resolutionList},
        {16021, 15, {"s"}},
        {16021, 12, {"d", "d"}},   {16021, 20, {"s"}},      {16021, 22, {"s"}},
        {16021, 24, {"s"}},        {16021, 25, {".1f"}},    {16021, 26, {}},
        {16021, 27, {"s"}},        {16023, 16, {"d", "d"}}, {16024, 2, {"s"}},
        {16024, 3, {"s"}},         {16028, 2, {"s"}},       {16028, 3, {"s"}},
        {16028, 4, {"s", "s"}},    {16028, 5, {"s", "s"}},  {16028, 6, {"s", "s"}},
        {16028, 8, {"s"}},
    };
    for (SInt16 list : {16020, 16021, 16022, 16023, 16024, 16026, 16028}) {
        Handle h = GetResource('STR#', list);
        ASSERT_NE(h, nullptr) << list;
        // A string list resource starts with its item count as a 16-bit big-endian number; putting
        // it together from bytes gives the right value on a host of either byte order.
        const int count = (*reinterpret_cast<unsigned char*>(*h) << 8) | reinterpret_cast<unsigned char*>(*h)[1];
        for (SInt16 item = 1; item <= count; ++item) {
            SCOPED_TRACE(testing::Message() << "STR# " << list << " #" << item);
            // Stays empty for an item the table does not name, which is then required to have no
            // conversion.
            std::vector<std::string> expected;
            for (const Format& f : formats)
                if (f.list == list && f.item == item)
                    expected = f.conversions;
            const std::string text = Item(list, item);
            EXPECT_EQ(Conversions(text), expected) << text;
            // Conversions skips "%%", but text shown as it stands would display both signs, so an
            // item that is not a format may hold no percent sign at all.
            if (expected.empty()) {
                EXPECT_EQ(text.find('%'), std::string::npos) << text;
            }
        }
    }
    // Every item a code names exists.
    for (const PlainRow& row : kPlainRows)
        EXPECT_FALSE(Item(row.list, row.item).empty()) << row.code;
    // The loop over the lists visits only items that exist, so a table row for a missing item
    // would otherwise go unchecked.
    for (const Format& f : formats)
        EXPECT_FALSE(Item(f.list, f.item).empty()) << f.list << " #" << f.item;
}

TEST(ResolutionListTest, PlaceholdersFollowTheListsLength)
{
    const std::string head = "This resolution is not available. Choose one of ";
    // Pins the stored text, because the cases below depend on its six placeholders, the commas
    // between them and the "or" before the last.
    ASSERT_EQ(Item(16021, 11), head + "%d, %d, %d, %d, %d or %d dpi.");
    const int32_t values[10] = {25, 50, 75, 100, 150, 200, 300, 600, 1200, 2400};
    struct Case {
        int32_t count;
        std::string list;
    };
    const Case cases[] = {
        {1, "25"},
        {2, "25 or 50"},
        {3, "25, 50 or 75"},
        {4, "25, 50, 75 or 100"},
        {6, "25, 50, 75, 100, 150 or 200"},
        {7, "25, 50, 75, 100, 150, 200 or 300"},
        {10, "25, 50, 75, 100, 150, 200, 300, 600, 1200 or 2400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The count decides how much of the array is used: all cases share the ten values and take
        // the first ones. Shorter lists lose placeholders and longer ones gain them, with "or"
        // staying before the last value.
        SResParam param{c.count, values};
        const Wording w = Word(-20009, &param);
        EXPECT_EQ(w.message, head + c.list + " dpi.");
        EXPECT_EQ(w.kind, 2);
        EXPECT_EQ(w.buttons, 0);
    }
}

TEST(ResolutionListTest, MessagesThatCannotFitTheListStayAsTheyAre)
{
    const int32_t values[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Runs the substitution alone on a text of our own. The message is edited in place, so a
    // refused list shows as the unchanged input.
    auto apply = [&](const char* text, int32_t count) {
        Str255 message;
        CopyCStringToPascal(text, message);
        SResParam param{count, values};
        SetParamToString(message, &param);
        return FromPascal(message);
    };
    // Two placeholders give no unit to repeat.
    EXPECT_EQ(apply("Use %d or %d dpi.", 3), "Use %d or %d dpi.");
    // Two placeholders can still be filled or cut down to one; only lengthening needs a repeatable
    // part.
    EXPECT_EQ(apply("Use %d or %d dpi.", 2), "Use 1 or 2 dpi.");
    EXPECT_EQ(apply("Use %d or %d dpi.", 1), "Use 1 dpi.");
    // No values, or more than a message lists.
    EXPECT_EQ(apply("Use %d, %d or %d.", 0), "Use %d, %d or %d.");
    // Ten values still fit in the test above, so eleven is the first count that is refused.
    EXPECT_EQ(apply("Use %d, %d or %d.", 11), "Use %d, %d or %d.");
    // Other conversions are not printed with the values.
    EXPECT_EQ(apply("Use %s, %d or %d.", 2), "Use %s, %d or %d.");
    // The count matches the three placeholders here, but the unfinished conversion at the end is
    // enough to leave the whole message alone.
    EXPECT_EQ(apply("Use %d, %d or %d%", 3), "Use %d, %d or %d%");
    // A literal percent sign is not a placeholder.
    EXPECT_EQ(apply("At %d%%, %d%%, %d%% or %d%%.", 5), "At 1%, 2%, 3%, 4% or 5%.");
}

class ShowMessageTest : public ::testing::Test {
protected:
    // Queued answers and recorded alerts are global; clearing them before and after keeps an
    // unused answer from reaching the next test's alert.
    void SetUp() override { alerts_test::Reset(); }
    void TearDown() override { alerts_test::Reset(); }
};

TEST_F(ShowMessageTest, AnAlertWithTheCodesTextsAndButtons)
{
    alerts_test::QueueAnswer(kAlertStdAlertOKButton);
    // 1 stands for the default button and 0 for the cancel button.
    EXPECT_EQ(ShowMessage(-20030, nullptr, false, true), 1);
    alerts_test::QueueAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(ShowMessage(-20030), 0);
    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].alertType, kAlertCautionAlert);
    EXPECT_EQ(shown[0].message, Item(16026, 2));
    ASSERT_GE(shown[0].items.size(), 2u);
    EXPECT_EQ(shown[0].items[0], Item(16022, 1));
    EXPECT_EQ(shown[0].items[1], Item(16022, 5));
    EXPECT_EQ(shown[0].defaultItem, kAlertStdAlertOKButton);
    EXPECT_EQ(shown[0].cancelItem, kAlertStdAlertCancelButton);

    // Yes/No and No/Yes sets.
    alerts_test::QueueAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(ShowMessage(-20052), 0);
    // No answer is queued, so the default button answers. In this set the default reads "No": a
    // result of 1 names the button's place and does not mean yes.
    EXPECT_EQ(ShowMessage(-20003), 1);
    const auto more = alerts_test::Shown();
    // The record adds up over the test, so the two new alerts are entries 2 and 3.
    ASSERT_EQ(more.size(), 4u);
    EXPECT_EQ(more[2].alertType, kAlertNoteAlert);
    EXPECT_EQ(more[2].items[0], "Yes");
    EXPECT_EQ(more[2].items[1], "No");
    EXPECT_EQ(more[3].items[0], "No");
    EXPECT_EQ(more[3].items[1], "Yes");
}

TEST_F(ShowMessageTest, AOneButtonAlertHasNoCancel)
{
    alerts_test::QueueAnswer(kAlertStdAlertCancelButton); // names no button of this alert
    EXPECT_EQ(ShowMessage(178), 1);
    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].alertType, kAlertNoteAlert);
    EXPECT_EQ(shown[0].message, Item(16020, 5));
    EXPECT_EQ(shown[0].explanation, Item(16020, 6));
    EXPECT_EQ(shown[0].items[0], "OK");
    EXPECT_EQ(shown[0].cancelItem, 0);
    // An absent second button may appear as a missing entry or as an empty one; both are accepted.
    EXPECT_TRUE(shown[0].items.size() < 2 || shown[0].items[1].empty());
}

TEST_F(ShowMessageTest, NothingShownForNoErrorAndCancel)
{
    // 0 is also the answer for Cancel, so the result alone does not tell a caller whether an alert
    // was up.
    EXPECT_EQ(ShowMessage(0), 0);
    EXPECT_EQ(ShowMessage(-128), 0);
    EXPECT_EQ(ShowMessage(162), 0);
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(ShowMessageTest, DisabledAlertsAnswerOneUntilTheOutermostGuardEnds)
{
    {
        StDisableErr outer;
        {
            StDisableErr inner;
            EXPECT_EQ(ShowMessage(-108), 1);
        }
        // The guards count: the end of the inner one takes the count from 2 to 1, and alerts stay
        // off until it reaches 0.
        EXPECT_EQ(StDisableErr::GetDisableCount(), 1);
        EXPECT_EQ(ShowMessage(-20030), 1);
        // While alerts are disabled even "no error" answers 1, where it otherwise answers 0.
        EXPECT_EQ(ShowMessage(0), 1);
        char buffer[256];
        // The fill shows whether the text-only mode wrote anything; with alerts disabled it must
        // not touch the caller's buffer.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ShowMessage(178, buffer, true), 1);
        EXPECT_EQ(buffer[0], 'x'); // nothing written either
    }
    EXPECT_TRUE(alerts_test::Shown().empty());
    EXPECT_EQ(StDisableErr::GetDisableCount(), 0);
    EXPECT_EQ(ShowMessage(-108), 1);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
}

TEST_F(ShowMessageTest, TextOnlyHandsBackTheMessage)
{
    Str255 text;
    // A nonzero fill makes sure that an empty result, such as the one for code 0 below, was really
    // written.
    std::memset(text, 0xEE, sizeof text);
    EXPECT_EQ(ShowMessage(178, text, true), 0);
    // The text-only mode gives the generic text with the number for 178, while the alert for the
    // same status shows the lamp message with its explanation.
    EXPECT_EQ(FromPascal(text), Filled(Item(16020, 1), {"178"}));
    EXPECT_EQ(ShowMessage(-20030, text, true), 0);
    EXPECT_EQ(FromPascal(text), Item(16026, 2));
    EXPECT_EQ(ShowMessage(0, text, true), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(alerts_test::Shown().empty());

    // The buffer is only written: a name already in it is not read as the parameter.
    CopyCStringToPascal("Postcard", text);
    EXPECT_EQ(ShowMessage(-20055, text, true), 0);
    EXPECT_EQ(FromPascal(text), Filled(Item(16028, 2), {""}));
    // Leaves bytes in the buffer that could pass for the limits record. If the buffer were read as
    // the parameter, numbers would be printed; the empty text proves that the record was taken as
    // absent.
    CopyCStringToPascal("\x20garbage", text);
    EXPECT_EQ(ShowMessage(-20053, text, true), 0);
    EXPECT_EQ(text[0], 0);
    // Nowhere to write to: nothing happens.
    EXPECT_EQ(ShowMessage(-108, nullptr, true), 0);
}

TEST_F(ShowMessageTest, TheGraphicsWorldComesBack)
{
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GWorldPtr world = nullptr;
    const Rect bounds = {0, 0, 10, 10};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    // The port and device are read back and not assumed, since for an offscreen world the device
    // is the world's own.
    GetGWorld(&port, &device);
    ShowMessage(-43);
    CGrafPtr portAfter = nullptr;
    GDHandle deviceAfter = nullptr;
    GetGWorld(&portAfter, &deviceAfter);
    EXPECT_EQ(portAfter, port);
    EXPECT_EQ(deviceAfter, device);
    // The world must not be current when it is disposed of, or the current port would point to
    // freed memory.
    SetGWorld(nullptr, GetMainDevice());
    DisposeGWorld(world);
}

TEST(ButtonTextsTest, EachSetAndOneButtonSetsLeaveCancelAlone)
{
    struct Case {
        unsigned char kind;
        const char* defaultText;
        const char* cancelText;
    };
    const Case cases[] = {{0, "OK", "keep"}, {1, "OK", "Cancel"}, {2, "Yes", "No"},
                          {3, "Continue", "Cancel"}, {4, "No", "Yes"}, {5, "OK", "keep"},
                          {255, "OK", "keep"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Str255 defaultText = {0};
        Str255 cancelText;
        // A one-button set does not write the cancel text, so callers have to initialise it
        // themselves. Kinds outside the table, here 5 and 255, behave like set 0.
        CopyCStringToPascal("keep", cancelText);
        GetButtonStr(c.kind, defaultText, cancelText);
        EXPECT_EQ(FromPascal(defaultText), c.defaultText);
        EXPECT_EQ(FromPascal(cancelText), c.cancelText);
    }
}

// The alert-check records in the preferences file of the user's driver folder.
class AlertCheckTest : public ::testing::Test {
protected:
    // Reads the record straight from the file, because IsAlertCheck stores a default when it finds
    // none and would hide a missing record. Without a file the && stops before the resource is
    // read.
    bool Stored(SInt16 alertID, UInt8& value)
    {
        FSSpec spec{};
        return GetPrefFileSpec(spec, false) == noErr && GetResource(spec, kAlertCheckType, alertID, &value, 1);
    }
    // Googletest builds a new fixture for each test, so each one starts with a root of its own and
    // no records from another.
    testsupport::TempRoot m_root;
};

TEST_F(AlertCheckTest, DefaultsAreStoredOnAFreshPreferencesFile)
{
    FSSpec spec{};
    // Must come before the first IsAlertCheck, since that call creates the file along with the
    // default record.
    ASSERT_EQ(GetPrefFileSpec(spec, false), fnfErr);
    EXPECT_FALSE(IsAlertCheck(16000));
    UInt8 value = 0xFF;
    ASSERT_TRUE(Stored(16000, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(IsAlertCheck(16004));
    ASSERT_TRUE(Stored(16004, value));
    EXPECT_EQ(value, 1);
}

TEST_F(AlertCheckTest, StoredStatesAreReadBack)
{
    SetAlertCheck(false, 16001);
    // The opposite of this alert's default, so reading back true cannot come from the default.
    SetAlertCheck(true, 16000);
    EXPECT_FALSE(IsAlertCheck(16001));
    EXPECT_TRUE(IsAlertCheck(16000));
    SetAlertCheck(true, 16001);
    EXPECT_TRUE(IsAlertCheck(16001));
}

TEST_F(AlertCheckTest, ASwitchedOffAlertAnswersYesWithoutADialog)
{
    SetAlertCheck(false, 16004);
    // This fixture does not clear the alert record itself, and alerts from earlier tests would
    // fail the check for an empty one.
    alerts_test::Reset();
    EXPECT_EQ(DialogAlert(16004, 301, nullptr), kDialogAlertYes);
    EXPECT_TRUE(alerts_test::Shown().empty());
    UInt8 value = 0xFF;
    ASSERT_TRUE(Stored(16004, value));
    EXPECT_EQ(value, 0);
    // Alert 16000 starts switched off.
    EXPECT_EQ(DialogAlert(16000, 304, nullptr), kDialogAlertYes);
}

// Stands in for the user: when the dialog is up (the dialog's loop gives the idlers time), ticks
// the box as often as asked and answers with Return (Yes) or Escape (No), or not at all.
class ScriptedUser : public LPeriodical {
public:
    enum class Answer { yes, no, none };
    ScriptedUser(SInt16 dialogID, int ticks, Answer answer) : m_dialogID(dialogID), m_ticks(ticks), m_answer(answer)
    {
        // From here on the object is called at idle time, and the base class ends that when it is
        // destroyed. Its scope therefore sets which dialogs it answers.
        StartIdling();
    }
    void SpendTime(const EventRecord&) override
    {
        LWindow* dialog = LWindow::FindWindowByID(m_dialogID);
        // Idle time comes round many times while a dialog is up. Each window is handled once, or
        // the box would be ticked again and the counts would be wrong.
        if (!dialog || dialog == m_answered)
            return;
        m_answered = dialog;
        ++dialogs;
        // Only some dialogs have this text pane, so its absence is accepted; the check box below
        // is required.
        if (LPane* text = dialog->FindPaneByID('reTe')) {
            Str255 s = {0};
            text->GetDescriptor(s);
            textShown = FromPascal(s);
        }
        LPane* box = dialog->FindPaneByID('Chek');
        // A failed assertion here returns from SpendTime only: the test goes on, with no click or
        // key sent.
        ASSERT_NE(box, nullptr);
        boxAtStart = box->GetValue();
        for (int i = 0; i < m_ticks; ++i) {
            Rect frame;
            box->CalcPortFrameRect(frame);
            // Point takes the vertical coordinate first. The spot lies 9 pixels inside the pane's
            // top left corner and is then turned into the global coordinates that the click needs.
            Point p{SInt16(frame.top + 9), SInt16(frame.left + 9)};
            box->PortToGlobalPoint(p);
            uitest::Click(p);
        }
        if (m_answer == Answer::yes)
            uitest::PressKey(13, 36);
        else if (m_answer == Answer::no)
            uitest::PressKey(27, 0x35);
    }
    int dialogs = 0;
    // Still -1 after the call when no dialog was handled.
    SInt32 boxAtStart = -1;
    std::string textShown;

private:
    SInt16 m_dialogID;
    int m_ticks;
    Answer m_answer;
    // Kept only to compare addresses; it is not followed, since the window may be gone by then.
    LWindow* m_answered = nullptr;
};

TEST_F(AlertCheckTest, TickedAndYesSwitchesTheAlertOff)
{
    {
        ScriptedUser user(301, 1, ScriptedUser::Answer::yes);
        EXPECT_EQ(DialogAlert(16004, 301, nullptr), kDialogAlertYes);
        EXPECT_EQ(user.dialogs, 1);
        EXPECT_EQ(user.boxAtStart, 0);
    }
    EXPECT_EQ(LWindow::FindWindowByID(301), nullptr);
    UInt8 value = 0xFF;
    ASSERT_TRUE(Stored(16004, value));
    EXPECT_EQ(value, 0);
    // This user would answer No. The Yes below and the count of 0 together prove that the stored
    // state answered and no dialog came up.
    ScriptedUser later(301, 0, ScriptedUser::Answer::no);
    EXPECT_EQ(DialogAlert(16004, 301, nullptr), kDialogAlertYes);
    EXPECT_EQ(later.dialogs, 0);
}

TEST_F(AlertCheckTest, TickedAndNoAsksAgainNextTime)
{
    {
        ScriptedUser user(302, 1, ScriptedUser::Answer::no);
        EXPECT_EQ(DialogAlert(16001, 302, nullptr), kDialogAlertNo);
        EXPECT_EQ(user.dialogs, 1);
    }
    // With No the tick is dropped: the alert is switched off only when the box is ticked and the
    // answer is Yes.
    EXPECT_TRUE(IsAlertCheck(16001));
    // The second click clears the box again, so Yes stores 1 and the alert stays on.
    ScriptedUser again(302, 2, ScriptedUser::Answer::yes); // ticked and unticked
    EXPECT_EQ(DialogAlert(16001, 302, nullptr), kDialogAlertYes);
    EXPECT_EQ(again.dialogs, 1);
    UInt8 value = 0xFF;
    ASSERT_TRUE(Stored(16001, value));
    EXPECT_EQ(value, 1);
}

TEST_F(AlertCheckTest, WithoutAnAnswerTheDefaultButtonAnswers)
{
    ScriptedUser user(303, 1, ScriptedUser::Answer::none);
    EXPECT_EQ(DialogAlert(16002, 303, nullptr), kDialogAlertYes);
    EXPECT_EQ(user.dialogs, 1);
    EXPECT_FALSE(IsAlertCheck(16002)); // the tick counted
}

TEST_F(AlertCheckTest, TheTextDialogShowsTheCallersText)
{
    // Alert 16000 starts switched off; without this the call would answer Yes with no dialog and
    // no text to look at.
    SetAlertCheck(true, 16000);
    Str255 text;
    CopyCStringToPascal("Scan the negatives as positives?", text);
    ScriptedUser user(304, 0, ScriptedUser::Answer::yes);
    EXPECT_EQ(DialogAlert(16000, 304, text), kDialogAlertYes);
    EXPECT_EQ(user.textShown, "Scan the negatives as positives?");
    EXPECT_TRUE(IsAlertCheck(16000));
    ResourceMessage(text); // without the window: nothing happens
}

TEST_F(AlertCheckTest, AMissingDialogIsAnError)
{
    try {
        DialogAlert(16003, 399, nullptr);
        FAIL() << "a dialog without its window resource answered";
    } catch (const LException& e) {
        EXPECT_NE(e.GetErrorCode(), 0);
    }
    // The error must not count as an answer: the alert stays on and asks again next time.
    EXPECT_TRUE(IsAlertCheck(16003));
}

} // namespace
