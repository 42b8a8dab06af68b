// The known clients that need the data source to behave a little differently, asked by number.
#include "framework/twain/TPM.h"

#include "platform/core/Gestalt.h"

#include <cstring>
#include <string_view>

namespace {

using Text = std::string_view;

// These texts are compared byte for byte, so case, spaces and punctuation all count. The bridge
// and the first image capture identity share a product family and are told apart by manufacturer
// and product name.
const Text sTWAINBridgeManufacturer = "Apple Computer";
const Text sTWAINBridgeProductFamily = "Direct-Connect";
const Text sTWAINBridgeProductName = "TWAINBridge";
const Text sImageCaptureManufacturer = "Apple Computer, Inc.";
const Text sImageCaptureProductFamily = "Direct-Connect";
const Text sImageCaptureProductName = "Image Capture";
const Text sTigarImageCaptureManufacturer = "Apple";
const Text sTigarImageCaptureProductFamily = "Image Capture";
const Text sTigarImageCaptureProductName = "Image Capture TWAIN";
const Text sOmniPageProductFamily = "Caere ScanLib";
const Text sOmniPageSEManufacturer = "Working Group";
const Text sOmniPageSEProductFamily = "Direct-Connect";
const Text sOmniPageSEProductName = "Sample Application";
const Text sToolboxManufacturer = "Tarvo";
const Text sToolboxProductName = "Velmora Toolbox";
const Text sAdobeManufacturerOld = "Adobe";
const Text sAdobeManufacturer = "Adobe Systems, Inc.";
const Text sAcrobat7ProductName = "Acrobat";
const Text sAcrobatProfessionalManufacturer = "Adobe";
const Text sAcrobatProfessionalProductName = "Adobe";
const Text sAdobeImageReadyProductName = "ImageReady";
const Text sPageMakerManufacturer = "Paradigm Development Corporation";
const Text sPagemakerProductFamily = "Adobe PageMaker";
// The same manufacturer text as sOmniPageSEManufacturer, so this field alone cannot tell the two
// clients apart; the product name has to be compared as well.
const Text sPhotoStudioManufacturer = "Working Group";
const Text sPhotoStudioProductName = "PhotoStudio";
const Text sFireworksMXProductName = "Macromedia Fireworks MX";
const Text sMicrosoftManufacturer = "Microsoft";
const Text sYomitoriKakumeiManufacturer = "Panasonic";
const Text sYomitoriKakumeiProductFamily = "Direct-Connect";
const Text sYomitoriKakumeiProductName = "YomiTwainProxy";
const Text sYondeKokoManufacturer = "A.I.SOFT,INC.";
const Text sYondeKokoProductFamily = "OCR";
// The product name in the Mac Japanese encoding.
const Text sYondeKokoProductName("\x93\xC7\x82\xF1" "de!!" "\x83\x52\x83\x52", 12);

// The system version is written in hex digits: 10.3.0 reads 0x1030, and 10.2.8 reads 0x1028, which
// compares lower.
constexpr SInt32 kSystem10_3 = 0x1030;

// The characters of a client's length-prefixed field, never past the field.
Text Field(const TW_STR32& field)
{
    // The first byte is the client's own count and may be too large. TW_STR32 has 34 bytes, so a
    // count of 200 is cut to 33, the characters that follow the count.
    const size_t length = field[0] < sizeof(TW_STR32) - 1 ? field[0] : sizeof(TW_STR32) - 1;
    // The view points into the identity and copies nothing, so it must not outlive the record it
    // came from.
    return Text(reinterpret_cast<const char*>(field + 1), length);
}

bool Equals(const TW_STR32& field, Text constant) { return Field(field) == constant; }
bool BeginsWith(const TW_STR32& field, Text constant)
{
    // substr stops at the end of a short field, so a field shorter than the constant simply
    // compares unequal. An empty field never matches a non-empty constant.
    return Field(field).substr(0, constant.size()) == constant;
}
bool Contains(const TW_STR32& field, Text constant)
{
    return Field(field).find(constant) != Text::npos;
}

struct Client {
    // A reference, so the identity must live as long as the Client built on it.
    const TW_IDENTITY& id;

    bool IsTWAINBridge() const
    {
        return Equals(id.Manufacturer, sTWAINBridgeManufacturer) &&
               Equals(id.ProductFamily, sTWAINBridgeProductFamily) &&
               Equals(id.ProductName, sTWAINBridgeProductName);
    }
    bool IsImageCapture() const
    {
        // Either of two complete identities will do; fields from the two are not mixed.
        return (Equals(id.Manufacturer, sImageCaptureManufacturer) &&
                Equals(id.ProductFamily, sImageCaptureProductFamily) &&
                Equals(id.ProductName, sImageCaptureProductName)) ||
               IsTigerImageCapture();
    }
    bool IsTigerImageCapture() const
    {
        return Equals(id.Manufacturer, sTigarImageCaptureManufacturer) &&
               Equals(id.ProductFamily, sTigarImageCaptureProductFamily) &&
               Equals(id.ProductName, sTigarImageCaptureProductName);
    }
    bool IsWorkingGroupSample() const
    {
        return Equals(id.Manufacturer, sOmniPageSEManufacturer) &&
               Equals(id.ProductFamily, sOmniPageSEProductFamily) &&
               Equals(id.ProductName, sOmniPageSEProductName);
    }
    bool IsOmniPage() const
    {
        // The product family is enough by itself; the sample identity is accepted as a second form
        // and needs all three fields.
        return Equals(id.ProductFamily, sOmniPageProductFamily) || IsWorkingGroupSample();
    }
    bool IsAdobe() const
    {
        // Both spellings must match in full. A client that passes IsAcrobatProfessional passes
        // here too, because its manufacturer constant holds the same text as
        // sAdobeManufacturerOld.
        return Equals(id.Manufacturer, sAdobeManufacturerOld) ||
               Equals(id.Manufacturer, sAdobeManufacturer);
    }
    bool IsMicrosoft() const { return BeginsWith(id.Manufacturer, sMicrosoftManufacturer); }
    bool IsAcrobatProfessional() const
    {
        return Equals(id.Manufacturer, sAcrobatProfessionalManufacturer) &&
               Equals(id.ProductName, sAcrobatProfessionalProductName);
    }
    bool IsYomitoriKakumei() const
    {
        return Equals(id.Manufacturer, sYomitoriKakumeiManufacturer) &&
               Equals(id.ProductFamily, sYomitoriKakumeiProductFamily) &&
               Equals(id.ProductName, sYomitoriKakumeiProductName);
    }
    bool NeedsMemXferQuirk() const
    {
        // The Contains pair is deliberately looser than the other tests: it accepts either
        // manufacturer spelling and a product name with a version added. Of the two image capture
        // identities only the one in IsTigerImageCapture belongs to this group.
        return IsWorkingGroupSample() || IsAcrobatProfessional() ||
               (Contains(id.Manufacturer, sAdobeManufacturerOld) &&
                Contains(id.ProductName, sAcrobat7ProductName)) ||
               (Equals(id.Manufacturer, sPageMakerManufacturer) &&
                Equals(id.ProductFamily, sPagemakerProductFamily)) ||
               IsTigerImageCapture() || IsTWAINBridge();
    }

    // Whether pixel values are to be inverted for this pixel type and flavour.
    bool ReversePixels(UInt16 pixelType, UInt16 flavor) const
    {
        // Gray follows one rule for every client, and types other than gray and black-and-white
        // are never inverted. The client matters only for TWPT_BW.
        if (pixelType == TWPT_GRAY)
            return flavor == TWPF_VANILLA;
        if (pixelType != TWPT_BW)
            return false;
        if (IsImageCapture() || IsTWAINBridge()) {
            SInt32 version = 0;
            // If Gestalt fails, the version is unknown and the client falls through to the general
            // rule below.
            if (Gestalt('sysv', &version) == noErr && version < kSystem10_3)
                return flavor == TWPF_VANILLA;
        }
        if (IsYomitoriKakumei())
            return flavor == TWPF_VANILLA;
        // The general black-and-white rule is the opposite of the gray one: chocolate gives true
        // and vanilla false. The clients singled out above get the reverse, so for them chocolate
        // gives false.
        return flavor == TWPF_CHOCOLATE;
    }
};

} // namespace

bool tpm::IsPermitted(ETwainAskMode question, void* argument)
{
    // The questions concern sAppIdentity, the application, and not sIdentity. The local copy
    // outlives the Client that refers to it.
    TW_IDENTITY identity;
    GetAppIdentity(identity);
    const Client client{identity};

    switch (question) {
    case kAskNotTwainBridge:
        return !client.IsTWAINBridge();
    case kAskOmniPage:
    case kAskOmniPageActivation:
        return client.IsOmniPage();
    case kAskMakersToolbox:
        return Equals(identity.Manufacturer, sToolboxManufacturer) &&
               Equals(identity.ProductName, sToolboxProductName);
    case kAskAdobe:
    case kAskAdobeUI:
        return client.IsAdobe();
    case kAskNeitherAdobeNorImageCapture:
        // The TWAIN bridge gets true here, since it matches neither group.
        return !client.IsAdobe() && !client.IsImageCapture();
    case kAskMicrosoft:
        return client.IsMicrosoft();
    case kAskMemXferQuirk:
        return client.NeedsMemXferQuirk();
    case kAskReversePixels: {
        if (!argument)
            return false;
        // The argument must point to at least four bytes, pixel type first and flavour second.
        // Copying them makes no demand on the pointer's alignment.
        UInt16 pair[2];
        std::memcpy(pair, argument, sizeof pair);
        return client.ReversePixels(pair[0], pair[1]);
    }
    case kAskMicrosoftPixelFlavor: {
        if (!argument || !client.IsMicrosoft())
            return false;
        UInt32 capability;
        std::memcpy(&capability, argument, sizeof capability);
        // The upper 16 bits are ignored, so whatever a caller leaves there does not affect the
        // match.
        return (capability & 0xFFFF) == ICAP_PIXELFLAVOR;
    }
    case kAskPhotoStudio:
        return Equals(identity.Manufacturer, sPhotoStudioManufacturer) &&
               Equals(identity.ProductName, sPhotoStudioProductName);
    case kAskFireworksMX:
        // A prefix test, so a product name with more text after the constant still matches.
        return BeginsWith(identity.ProductName, sFireworksMXProductName);
    case kAskAcrobatProfessional:
        return client.IsAcrobatProfessional();
    case kAskImageReady:
        // Only the longer manufacturer spelling counts here, unlike in IsAdobe.
        return Equals(identity.Manufacturer, sAdobeManufacturer) &&
               Equals(identity.ProductName, sAdobeImageReadyProductName);
    case kAskYondeKoko:
        return Equals(identity.Manufacturer, sYondeKokoManufacturer) &&
               Equals(identity.ProductFamily, sYondeKokoProductFamily) &&
               Equals(identity.ProductName, sYondeKokoProductName);
    // These numbers are answered like unknown ones: a question without a rule is refused.
    case kAskNever8:
    case kAskNever11:
    case kAskNever12:
    default:
        return false;
    }
}
