// tpm::IsPermitted: the 19 questions answered for a table of client identities.
#include "framework/twain/TPM.h"
#include "platform/core/Gestalt.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks tpm::IsPermitted by writing a client identity into the global tpm::sAppIdentity and
// comparing the answers with expected ones. SetClient must run before the questions, because
// IsPermitted gets the client from that global and not from its arguments. Table rows cover the
// questions asked without an argument. Questions nine and ten also depend on the argument, so they
// have tests of their own. Question nine depends on the system version too, which the test changes
// through Gestalt.
struct ClientCase {
    const char* manufacturer;
    const char* family;
    const char* product;
    std::set<int> yes; // questions answered true with no argument
};

// Starts from an empty identity, so nothing of the previous client remains in the fields that are
// not set here.
void SetClient(const std::string& manufacturer, const std::string& family,
               const std::string& product)
{
    tpm::sAppIdentity = TW_IDENTITY{};
    SetTwString(tpm::sAppIdentity.Manufacturer, manufacturer);
    SetTwString(tpm::sAppIdentity.ProductFamily, family);
    SetTwString(tpm::sAppIdentity.ProductName, product);
}

// The literal is split after \xF1 because a hex escape takes in all the hex digits that follow,
// and the d and e of "de!!" would join it. The length counts bytes: 4 + 4 + 4 = 12.
const std::string kYondeKoko("\x93\xC7\x82\xF1" "de!!" "\x83\x52\x83\x52", 12);

class ClientQuirksTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The identity and the Gestalt values are global to the process and would otherwise carry
        // over into the next test.
        tpm::sAppIdentity = TW_IDENTITY{};
        GestaltTestReset();
    }
};

TEST_F(ClientQuirksTest, AnswersEachQuestionForKnownAndUnknownClients)
{
    // Near-identical rows pin down how exact the match is. "Velmora Toolbox" answers question 2
    // but "Velmora Toolbox 2" does not, and Fireworks answers 14 with "MX 2004" in its name but
    // not without it.
    const ClientCase cases[] = {
        {"", "", "", {0, 4}},
        {"Apple Computer", "Direct-Connect", "TWAINBridge", {4, 6}},
        {"Apple Computer, Inc.", "Direct-Connect", "Image Capture", {0}},
        {"Apple", "Image Capture", "Image Capture TWAIN", {0, 6}},
        {"Caere", "Caere ScanLib", "OmniPage", {0, 1, 4, 17}},
        {"Working Group", "Direct-Connect", "Sample Application", {0, 1, 4, 6, 17}},
        {"Tarvo", "Velmora", "Velmora Toolbox", {0, 2, 4}},
        {"Tarvo", "Velmora", "Velmora Toolbox 2", {0, 4}},
        {"Adobe", "Photoshop", "Adobe Photoshop CS", {0, 3, 7}},
        {"Adobe Systems, Inc.", "Photoshop", "ImageReady", {0, 3, 7, 16}},
        {"Adobe Systems, Inc.", "Photoshop", "Photoshop", {0, 3, 7}},
        {"Adobe", "Acrobat", "Adobe", {0, 3, 6, 7, 15}},
        {"The Adobe Group", "Acrobat", "Adobe Acrobat 7.0 Pro", {0, 4, 6}},
        {"Paradigm Development Corporation", "Adobe PageMaker", "PageMaker", {0, 4, 6}},
        {"Microsoft Corporation", "Office", "Word", {0, 4, 5}},
        {"microsoft", "Office", "Word", {0, 4}},
        {"Working Group", "Photo", "PhotoStudio", {0, 4, 13}},
        {"Macromedia", "Fireworks", "Macromedia Fireworks MX 2004", {0, 4, 14}},
        {"Macromedia", "Fireworks", "Macromedia Fireworks", {0, 4}},
        {"A.I.SOFT,INC.", "OCR", kYondeKoko.c_str(), {0, 4, 18}},
        {"A.I.SOFT,INC.", "OCR", "YondeKoko", {0, 4}},
        {"Panasonic", "Direct-Connect", "YomiTwainProxy", {0, 4}},
    };
    for (const ClientCase& c : cases) {
        // The product is compared by address, which picks out the row that was built from
        // kYondeKoko.
        SetClient(c.manufacturer, c.family,
                  c.product == kYondeKoko.c_str() ? kYondeKoko : std::string(c.product));
        for (int question = 0; question <= 18; ++question) {
            // Both directions are checked: a question missing from the set must answer false. The
            // empty identity expects true for 0 and 4 and false for the other seventeen.
            EXPECT_EQ(tpm::IsPermitted(ETwainAskMode(question), nullptr), c.yes.count(question) == 1)
                << c.manufacturer << " / " << c.product << ", question " << question;
        }
        // The values just outside 0 to 18 answer false for each client.
        EXPECT_FALSE(tpm::IsPermitted(ETwainAskMode(19), nullptr));
        EXPECT_FALSE(tpm::IsPermitted(ETwainAskMode(-1), nullptr));
    }
}

TEST_F(ClientQuirksTest, QuestionTenTakesTheCapabilityIdFromTheLowBits)
{
    SetClient("Microsoft", "Office", "Word");
    // The upper half is filled with other bits, so the answer is true only if they are ignored
    // when the capability is compared.
    UInt32 pixelFlavor = 0xABCD0000u | ICAP_PIXELFLAVOR;
    UInt32 pixelType = ICAP_PIXELTYPE;
    EXPECT_TRUE(tpm::IsPermitted(kAskMicrosoftPixelFlavor, &pixelFlavor));
    EXPECT_FALSE(tpm::IsPermitted(kAskMicrosoftPixelFlavor, &pixelType));
    EXPECT_FALSE(tpm::IsPermitted(kAskMicrosoftPixelFlavor, nullptr));
    // The same argument is refused for another manufacturer, so the capability alone does not
    // decide.
    SetClient("Adobe", "Photoshop", "Photoshop");
    EXPECT_FALSE(tpm::IsPermitted(kAskMicrosoftPixelFlavor, &pixelFlavor));
}

struct PixelCase {
    UInt16 type;
    UInt16 flavor;
    bool reverse;
};

void ExpectReversal(std::initializer_list<PixelCase> cases, const char* who)
{
    for (const PixelCase& c : cases) {
        // The argument is two 16-bit words, pixel type first and flavour second.
        UInt16 argument[2] = {c.type, c.flavor};
        EXPECT_EQ(tpm::IsPermitted(kAskReversePixels, argument), c.reverse)
            << who << ": type " << c.type << ", flavour " << c.flavor;
    }
    EXPECT_FALSE(tpm::IsPermitted(kAskReversePixels, nullptr)) << who;
}

TEST_F(ClientQuirksTest, QuestionNineReversesByPixelTypeFlavourClientAndSystem)
{
    SetClient("", "", "");
    ExpectReversal({{TWPT_GRAY, TWPF_VANILLA, true}, {TWPT_GRAY, TWPF_CHOCOLATE, false},
                    {TWPT_BW, TWPF_CHOCOLATE, true}, {TWPT_BW, TWPF_VANILLA, false},
                    {TWPT_RGB, TWPF_VANILLA, false}, {TWPT_RGB, TWPF_CHOCOLATE, false}},
                   "empty identity");

    // For this client black and white is the opposite of the empty identity's answer, while
    // vanilla gray is still reversed.
    SetClient("Panasonic", "Direct-Connect", "YomiTwainProxy");
    ExpectReversal({{TWPT_BW, TWPF_VANILLA, true}, {TWPT_BW, TWPF_CHOCOLATE, false},
                    {TWPT_GRAY, TWPF_VANILLA, true}},
                   "YomiTwainProxy");

    // Image Capture and TWAIN Bridge before Mac OS X 10.3 want vanilla black and white reversed.
    for (const auto& [m, f, p] : {std::tuple{"Apple Computer, Inc.", "Direct-Connect", "Image Capture"},
                                  std::tuple{"Apple Computer", "Direct-Connect", "TWAINBridge"}}) {
        SetClient(m, f, p);
        // No system version has been set yet, so this round runs with the test default.
        ExpectReversal({{TWPT_BW, TWPF_CHOCOLATE, true}, {TWPT_BW, TWPF_VANILLA, false}},
                       "10.4.9");
        // The version is written in hexadecimal digits: 0x1028 reads as 10, 2, 8.
        ASSERT_EQ(SetGestaltValue('sysv', 0x1028), noErr);
        ExpectReversal({{TWPT_BW, TWPF_VANILLA, true}, {TWPT_BW, TWPF_CHOCOLATE, false}},
                       "10.2.8");
        // Without this the second client would run its first round with 10.2.8 still set.
        GestaltTestReset();
    }
}

} // namespace
