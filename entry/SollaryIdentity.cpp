/*
 * Builds the identity that the data source reports, partly from constants and partly from the
 * bundle's resource file. MakeIdentity makes that file current through StSollaryResFile, passes
 * the version resource to FillVersion and reads the product name from a string list. If the file
 * cannot be opened, the identity is still filled: version 0.0, English, USA and an empty product
 * name. The Id is left as the caller set it.
 */
#include "entry/SollaryIdentity.h"

#include "framework/engine/StBundleRes.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TwainStrings.h"

#include <algorithm>

namespace sollary {
namespace {

// The 'vers' record: numeric version (4 bytes), region code (big-endian 16 bits), then the
// short version string; the long one behind it is not read.
constexpr size_t kVersRecordSize = 4 + 2 + 256 + 256;
constexpr size_t kShortVersionOffset = 6;

const std::string_view sSelfManufacturer = "TARVO";
const std::string_view sSelfProductFamily = "Lumivast";

// Each half of the byte is one decimal digit: 0x23 gives 2 * 10 + 3 = 23.
UInt16 FromBCD(UInt8 byte) { return UInt16((byte >> 4) * 10 + (byte & 0x0F)); }

void LanguageOfRegion(UInt16 region, TW_VERSION& version)
{
    switch (region) {
    case 1:
        version.Language = TWLG_FRN;
        version.Country = TWCY_FRANCE;
        break;
    case 3:
        version.Language = TWLG_GER;
        version.Country = TWCY_GERMANY;
        break;
    case 14:
        version.Language = TWLG_JAPANESE;
        version.Country = TWCY_JAPAN;
        break;
    // Region 0, which FillVersion passes as its default, and codes not listed above end here.
    default:
        version.Language = TWLG_ENG;
        version.Country = TWCY_USA;
        break;
    }
}

} // namespace

StSollaryResFile::StSollaryResFile()
    : m_bundleRes(new StBundleRes(CFSTR(SOLLARY_BUNDLE_IDENTIFIER))), m_saved(CurResFile())
{
    // Without an open map the previous file stays current, so callers test IsOpen before they
    // read, or they would get another file's resources.
    if (m_bundleRes->GetResRefNum() != -1)
        UseResFile(m_bundleRes->GetResRefNum());
}

StSollaryResFile::~StSollaryResFile()
{
    // The number is read before the delete, as the object is needed to ask for it. If the saved
    // file is the bundle's own, it is not selected again once its holder is gone.
    const SInt16 own = m_bundleRes->GetResRefNum();
    delete m_bundleRes;
    if (m_saved != own)
        UseResFile(m_saved);
}

bool StSollaryResFile::IsOpen() const { return m_bundleRes->GetResRefNum() != -1; }

void FillVersion(Handle vers, TW_VERSION& version)
{
    // Defaults go in first, so a null handle, a purged one or a short record still leaves every
    // field set.
    version.MajorNum = 0;
    version.MinorNum = 0;
    LanguageOfRegion(0, version);
    SetTwString(version.Info, "");
    if (!vers || !*vers)
        return;
    // Copied into a record of its own size at most; anything short of a field leaves it out.
    const size_t size = std::min<size_t>(size_t(std::max<Size>(GetHandleSize(vers), 0)),
                                         kVersRecordSize);
    // This points straight into the handle's block, which must not be resized or released while
    // the fields are read.
    const auto* bytes = reinterpret_cast<const UInt8*>(*vers);
    if (size >= 2) {
        version.MajorNum = FromBCD(bytes[0]);
        version.MinorNum = FromBCD(bytes[1]);
    }
    // The region is the fifth and sixth byte, high byte first: 0x00 0x0E gives 14, which selects
    // Japanese.
    if (size >= kShortVersionOffset)
        LanguageOfRegion(UInt16(bytes[4] << 8 | bytes[5]), version);
    if (size > kShortVersionOffset) {
        // The length byte is not trusted beyond the record. With a size of 10, 10 - 6 - 1 = 3
        // characters are available, so a length byte of 5 is cut to 3. The test above keeps this
        // subtraction from going below zero.
        const size_t available = size - kShortVersionOffset - 1;
        const size_t length = std::min<size_t>(bytes[kShortVersionOffset], available);
        SetTwString(version.Info,
                    std::string_view(reinterpret_cast<const char*>(bytes + kShortVersionOffset + 1),
                                     length));
    }
}

void MakeIdentity(TW_IDENTITY& identity)
{
    StSollaryResFile resources;
    // Only the bundle's own file: a client's resources must not become this identity.
    FillVersion(resources.IsOpen() ? Get1Resource('vers', 1) : nullptr, identity.Version);
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetTwString(identity.Manufacturer, sSelfManufacturer);
    SetTwString(identity.ProductFamily, sSelfProductFamily);
    Str255 productName = {0};
    if (resources.IsOpen())
        GetIndString(productName, kProductNameStrings, 1);
    // The first byte of a Pascal string is its length, so the text starts at index 1; an unread
    // name has length 0 and gives an empty field.
    SetTwString(identity.ProductName,
                std::string_view(reinterpret_cast<const char*>(productName + 1), productName[0]));
}

} // namespace sollary
