// The test data source: a TWAIN source without a device that serves the synthetic gradient of
// SyntheticImage.h through memory, native and file transfers (the pictures recorded through
// QuickDraw as the driver records its own, TestPicture.h). Enabled without its user interface it
// raises MSG_XFERREADY and then MSG_CLOSEDSREQ inside the enable call, as the real driver does;
// "shown" (ShowUI) it raises MSG_XFERREADY from the third event it is handed, as if the user had
// pressed Scan. Notifications go through the manager's callback and also wait for DAT_EVENT.
#include "SyntheticImage.h"
#include "TestPicture.h"

#include "platform/core/MacMemory.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr double kGlassWidth = 2.0;  // inches
constexpr double kGlassHeight = 3.0; // inches

// One row of the capability table. A one-value entry leaves items empty and keeps its value in
// current. defaultValue is read the same way as current, so for an enumeration it is an index too.
struct Capability {
    TW_UINT16 id;
    TW_UINT16 conType;
    TW_UINT16 itemType;
    std::vector<TW_UINT32> items; // enumeration or array items; [0] is the one value
    TW_UINT32 current = 0;        // index for enumerations, value for one values and ranges
    TW_UINT32 defaultValue = 0;
    TW_UINT32 minValue = 0, maxValue = 0, step = 0; // ranges
};

// Copies the bits of a TW_FIX32 into the plain word that the capability table stores. The order of
// such words need not follow the order of the values, so range checks convert back with Unfix
// first.
TW_UINT32 Fix(double value)
{
    const TW_FIX32 fix = FloatToFix32(value);
    TW_UINT32 word;
    std::memcpy(&word, &fix, 4);
    return word;
}
double Unfix(TW_UINT32 word)
{
    TW_FIX32 fix;
    std::memcpy(&fix, &word, 4);
    return Fix32ToFloat(fix);
}

// The whole session. state follows the TWAIN numbering: 3 is closed, 4 open, 5 enabled, 6 an image
// ready and 7 a transfer under way. info, bytesPerRow and rowsDone describe the current image and
// are set together by PrepareImage; the transfers rely on them.
struct Source {
    int state = 3;
    TW_IDENTITY self{};
    TW_IDENTITY app{};
    TW_UINT16 condition = TWCC_SUCCESS;
    bool showUI = false;
    int eventsSeen = 0;
    std::deque<TW_UINT16> pending;
    std::vector<Capability> caps;
    TW_FRAME frame{};
    std::string filePath;
    // The image being transferred.
    TW_IMAGEINFO info{};
    TW_UINT32 bytesPerRow = 0;
    TW_UINT32 rowsDone = 0;
    TW_UINT16 pendingCount = 0;
};

// One instance serves all calls to DS_Entry, so a single application can have the source open at a
// time.
Source gSource;

void MakeIdentity(TW_IDENTITY& identity)
{
    // The manager assigns the Id, so it is carried across the memset.
    const TW_UINT32 id = identity.Id;
    std::memset(&identity, 0, sizeof identity);
    identity.Id = id;
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_ENG;
    identity.Version.Country = TWCY_USA;
    SetTwString(identity.Version.Info, "1.0 test");
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetTwString(identity.Manufacturer, "Velmora Project");
    SetTwString(identity.ProductFamily, "Test Sources");
    SetTwString(identity.ProductName, "Velmora Test Source");
}

void ResetCapabilities(Source& s)
{
    // The values after the item list are current, default, minimum, maximum and step. For
    // enumerations the first two are indexes: 2 under ICAP_PIXELTYPE selects TWPT_RGB and 1 under
    // ICAP_BITDEPTH selects 8 bits. The transfer count 0xFFFF reads as -1 once cast to TW_INT16.
    s.caps = {
        {CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, {}, 0xFFFF, 0xFFFF},
        {CAP_INDICATORS, TWON_ONEVALUE, TWTY_BOOL, {}, 1, 1},
        {CAP_UICONTROLLABLE, TWON_ONEVALUE, TWTY_BOOL, {}, 1, 1},
        {ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, 2, 2},
        {ICAP_BITDEPTH, TWON_ENUMERATION, TWTY_UINT16, {1, 8, 16}, 1, 1},
        {ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, 2, 2},
        {ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, {TWUN_INCHES}, 0, 0},
        {ICAP_LIGHTPATH, TWON_ENUMERATION, TWTY_UINT16, {TWLP_REFLECTIVE, TWLP_TRANSMISSIVE}, 0, 0},
        {ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, {}, TWPF_CHOCOLATE, TWPF_CHOCOLATE},
        {ICAP_IMAGEFILEFORMAT, TWON_ENUMERATION, TWTY_UINT16, {TWFF_PICT}, 0, 0},
        {ICAP_XRESOLUTION, TWON_RANGE, TWTY_FIX32, {}, Fix(75), Fix(75), Fix(25), Fix(1200), Fix(1)},
        {ICAP_YRESOLUTION, TWON_RANGE, TWTY_FIX32, {}, Fix(75), Fix(75), Fix(25), Fix(1200), Fix(1)},
        {ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, {}, Fix(kGlassWidth), Fix(kGlassWidth)},
        {ICAP_PHYSICALHEIGHT, TWON_ONEVALUE, TWTY_FIX32, {}, Fix(kGlassHeight), Fix(kGlassHeight)},
    };
    Capability supported{CAP_SUPPORTEDCAPS, TWON_ARRAY, TWTY_UINT16, {}, 0, 0};
    for (const Capability& cap : s.caps)
        supported.items.push_back(cap.id);
    // The list names itself as well, and has to be added by hand because it is not in caps yet
    // when the loop runs.
    supported.items.push_back(CAP_SUPPORTEDCAPS);
    s.caps.push_back(supported);
    s.frame = TW_FRAME{FloatToFix32(0), FloatToFix32(0), FloatToFix32(kGlassWidth),
                       FloatToFix32(kGlassHeight)};
}

// The pointer refers into caps and lasts until ResetCapabilities rebuilds the vector on the next
// open. An unknown id gives null.
Capability* FindCap(Source& s, TW_UINT16 id)
{
    for (Capability& cap : s.caps)
        if (cap.id == id)
            return &cap;
    return nullptr;
}

// Resolves an enumeration's index to its item: ICAP_BITDEPTH with index 1 gives 8. The id must be
// one that ResetCapabilities adds, since the lookup is used unchecked, and an array capability has
// no current value to ask for.
TW_UINT32 CurrentValue(Source& s, TW_UINT16 id)
{
    Capability* cap = FindCap(s, id);
    if (cap->conType == TWON_ENUMERATION)
        return cap->items[cap->current];
    return cap->current;
}

// Records why a call failed and gives the return code to pass on. A later success leaves the
// condition in place; it is cleared when DAT_STATUS reads it.
TW_UINT16 Fail(Source& s, TW_UINT16 condition)
{
    s.condition = condition;
    return TWRC_FAILURE;
}

size_t ItemSize(TW_UINT16 type)
{
    switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    default: return 4;
    }
}

// Narrows the value before copying, so that the right bytes are stored whatever the host's byte
// order. memcpy also spares the packed item lists any alignment requirement.
void PutItem(TW_UINT8* at, TW_UINT16 type, TW_UINT32 value)
{
    switch (ItemSize(type)) {
    case 1: *at = TW_UINT8(value); break;
    case 2: { const TW_UINT16 v = TW_UINT16(value); std::memcpy(at, &v, 2); break; }
    default: std::memcpy(at, &value, 4); break;
    }
}

// The memory comes back zeroed, so fields that are not filled in read as 0. Once a request
// succeeds, the container is the application's to free.
TW_HANDLE NewContainer(size_t size)
{
    TW_HANDLE h = NewHandleClear(Size(size));
    return h;
}

// Reports a failed allocation only through its return code; the callers turn that into
// TWCC_LOWMEMORY. The request is left untouched in that case.
TW_UINT16 OneValue(TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 value)
{
    TW_HANDLE h = NewContainer(sizeof(TW_ONEVALUE));
    if (!h)
        return TWRC_FAILURE;
    auto* one = reinterpret_cast<TW_ONEVALUE*>(*h);
    one->ItemType = type;
    PutItem(reinterpret_cast<TW_UINT8*>(&one->Item), type, value);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = h;
    return TWRC_SUCCESS;
}

// Answers the single-value messages with a TW_ONEVALUE, and MSG_GET with a container of the
// capability's own type that lists what it accepts. Control has already limited MSG_RESET to state
// 4.
TW_UINT16 GetCapability(Source& s, TW_CAPABILITY* request, TW_UINT16 msg)
{
    Capability* cap = FindCap(s, request->Cap);
    if (!cap)
        return Fail(s, TWCC_CAPUNSUPPORTED);
    if (msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT || msg == MSG_RESET) {
        if (msg == MSG_RESET)
            cap->current = cap->defaultValue;
        if (cap->conType == TWON_ARRAY)
            return Fail(s, TWCC_CAPBADOPERATION);
        // MSG_RESET has just put the default into current, so it can be answered like
        // MSG_GETCURRENT.
        const bool current = msg != MSG_GETDEFAULT;
        TW_UINT32 value = current ? cap->current : cap->defaultValue;
        // The application gets the item itself here, not its index.
        if (cap->conType == TWON_ENUMERATION)
            value = cap->items[value];
        if (OneValue(request, cap->itemType, value) != TWRC_SUCCESS)
            return Fail(s, TWCC_LOWMEMORY);
        return TWRC_SUCCESS;
    }
    const size_t itemSize = ItemSize(cap->itemType);
    TW_HANDLE h = nullptr;
    switch (cap->conType) {
    case TWON_ONEVALUE:
        if (OneValue(request, cap->itemType, cap->current) != TWRC_SUCCESS)
            return Fail(s, TWCC_LOWMEMORY);
        return TWRC_SUCCESS;
    case TWON_RANGE: {
        h = NewContainer(sizeof(TW_RANGE));
        if (!h)
            return Fail(s, TWCC_LOWMEMORY);
        auto* range = reinterpret_cast<TW_RANGE*>(*h);
        range->ItemType = cap->itemType;
        range->MinValue = cap->minValue;
        range->MaxValue = cap->maxValue;
        range->StepSize = cap->step;
        range->DefaultValue = cap->defaultValue;
        range->CurrentValue = cap->current;
        break;
    }
    case TWON_ENUMERATION: {
        // The items are packed right behind the header: three 16-bit pixel types take 6 bytes
        // after the offset of ItemList.
        h = NewContainer(offsetof(TW_ENUMERATION, ItemList) + itemSize * cap->items.size());
        if (!h)
            return Fail(s, TWCC_LOWMEMORY);
        auto* e = reinterpret_cast<TW_ENUMERATION*>(*h);
        e->ItemType = cap->itemType;
        e->NumItems = TW_UINT32(cap->items.size());
        // Unlike the single-value answers, this container carries indexes into its list.
        e->CurrentIndex = cap->current;
        e->DefaultIndex = cap->defaultValue;
        for (size_t i = 0; i < cap->items.size(); ++i)
            PutItem(e->ItemList + i * itemSize, cap->itemType, cap->items[i]);
        break;
    }
    case TWON_ARRAY: {
        h = NewContainer(offsetof(TW_ARRAY, ItemList) + itemSize * cap->items.size());
        if (!h)
            return Fail(s, TWCC_LOWMEMORY);
        auto* a = reinterpret_cast<TW_ARRAY*>(*h);
        a->ItemType = cap->itemType;
        a->NumItems = TW_UINT32(cap->items.size());
        for (size_t i = 0; i < cap->items.size(); ++i)
            PutItem(a->ItemList + i * itemSize, cap->itemType, cap->items[i]);
        break;
    }
    }
    request->ConType = cap->conType;
    request->hContainer = h;
    return TWRC_SUCCESS;
}

// Accepts a new value in a TW_ONEVALUE container, whatever container type MSG_GET uses for the
// capability. Settings can change in state 4 only, so an enabled source keeps those its image was
// prepared from. A refused value leaves the old one in place.
TW_UINT16 SetCapability(Source& s, TW_CAPABILITY* request)
{
    Capability* cap = FindCap(s, request->Cap);
    if (!cap)
        return Fail(s, TWCC_CAPUNSUPPORTED);
    if (s.state != 4)
        return Fail(s, TWCC_SEQERROR);
    // The handle is checked for validity and size before it is dereferenced; a shorter block would
    // be read past its end.
    if (request->ConType != TWON_ONEVALUE || !request->hContainer ||
        !IsValidHandle(request->hContainer) ||
        GetHandleSize(request->hContainer) < Size(sizeof(TW_ONEVALUE)))
        return Fail(s, TWCC_CAPBADOPERATION);
    // These describe the source itself, so the application can read but not change them.
    if (cap->conType == TWON_ARRAY || cap->id == ICAP_PHYSICALWIDTH ||
        cap->id == ICAP_PHYSICALHEIGHT || cap->id == CAP_UICONTROLLABLE)
        return Fail(s, TWCC_CAPBADOPERATION);
    const auto* one = reinterpret_cast<const TW_ONEVALUE*>(*request->hContainer);
    TW_UINT32 value = one->Item;
    // A 16-bit item fills only half of the field, and the other half must not spoil the comparison
    // with the listed items.
    if (ItemSize(cap->itemType) == 2)
        value &= 0xFFFF;
    switch (cap->conType) {
    case TWON_ONEVALUE:
        cap->current = value;
        return TWRC_SUCCESS;
    case TWON_RANGE: {
        const double v = Unfix(value);
        if (v < Unfix(cap->minValue) || v > Unfix(cap->maxValue))
            return Fail(s, TWCC_BADVALUE);
        // Rounds to the whole steps that the range announces: 149.6 is stored as 150. The limits
        // are whole numbers, so rounding cannot leave the range.
        cap->current = Fix(std::round(v));
        return TWRC_SUCCESS;
    }
    case TWON_ENUMERATION:
        for (size_t i = 0; i < cap->items.size(); ++i) {
            if (cap->items[i] != value)
                continue;
            if (cap->id == ICAP_BITDEPTH) {
                // The depth must suit the pixel type: 1 for black and white, 8 or 16 otherwise.
                const bool bw = CurrentValue(s, ICAP_PIXELTYPE) == TWPT_BW;
                // Refuses when exactly one side holds: grey with 1 bit, or black and white with 8.
                // Black and white with 1 bit, and grey or RGB with 8 or 16, pass.
                if (bw != (value == 1))
                    return Fail(s, TWCC_BADVALUE);
            }
            cap->current = TW_UINT32(i);
            if (cap->id == ICAP_PIXELTYPE) {
                Capability* depth = FindCap(s, ICAP_BITDEPTH);
                // Changing the pixel type also selects a depth that suits it, index 0 (1 bit) or
                // index 1 (8 bits). An application that wants 16 bits must therefore set the pixel
                // type first and the depth after it.
                depth->current = value == TWPT_BW ? 0 : 1;
            }
            return TWRC_SUCCESS;
        }
        return Fail(s, TWCC_BADVALUE);
    }
    return Fail(s, TWCC_BUMMER);
}

// Tell the application: through the manager's callback, and keep it for DAT_EVENT.
void Notify(Source& s, TW_UINT16 message)
{
    TW_CALLBACK callback{};
    callback.Message = message;
    // The message is queued for DAT_EVENT only if the manager does not accept the callback, so the
    // application is not told twice.
    if (DSM_Entry(&s.self, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_INVOKE_CALLBACK, &callback) !=
        TWRC_SUCCESS)
        s.pending.push_back(message);
}

// Fixes the geometry of the next image from the current settings and rewinds it to its first row.
// With the defaults, 2 by 3 inches at 75 dpi give 150 by 225 pixels of 24 bits, and rows of 450
// bytes.
void PrepareImage(Source& s)
{
    const double xres = Unfix(CurrentValue(s, ICAP_XRESOLUTION));
    const double yres = Unfix(CurrentValue(s, ICAP_YRESOLUTION));
    const TW_UINT16 pixelType = TW_UINT16(CurrentValue(s, ICAP_PIXELTYPE));
    const TW_UINT16 depth = TW_UINT16(CurrentValue(s, ICAP_BITDEPTH));
    TW_IMAGEINFO& info = s.info;
    info = TW_IMAGEINFO{};
    info.XResolution = FloatToFix32(xres);
    info.YResolution = FloatToFix32(yres);
    const double width = Fix32ToFloat(s.frame.Right) - Fix32ToFloat(s.frame.Left);
    const double height = Fix32ToFloat(s.frame.Bottom) - Fix32ToFloat(s.frame.Top);
    // A very small frame could round to no pixels at all; at least one keeps bytesPerRow above
    // zero, which MemoryTransfer divides by.
    info.ImageWidth = std::max<TW_INT32>(1, TW_INT32(std::lround(width * xres)));
    info.ImageLength = std::max<TW_INT32>(1, TW_INT32(std::lround(height * yres)));
    info.SamplesPerPixel = pixelType == TWPT_RGB ? 3 : 1;
    for (int i = 0; i < info.SamplesPerPixel; ++i)
        info.BitsPerSample[i] = TW_INT16(depth);
    info.BitsPerPixel = TW_INT16(depth * info.SamplesPerPixel);
    info.PixelType = TW_INT16(pixelType);
    info.Planar = 0;
    info.Compression = TWCP_NONE;
    // Rounds up to whole bytes: 150 pixels at 1 bit need (150 + 7) / 8 = 19.
    s.bytesPerRow = (TW_UINT32(info.ImageWidth) * info.BitsPerPixel + 7) / 8;
    s.rowsDone = 0;
}

// Writes exactly bytesPerRow bytes for row y, counted from the top of the whole image. It keeps
// nothing between calls, so strips of any height join up to the same image that Picture renders in
// one go.
void RenderRow(const Source& s, TW_UINT32 y, TW_UINT8* out)
{
    const TW_IMAGEINFO& info = s.info;
    const auto w = TW_UINT32(info.ImageWidth), h = TW_UINT32(info.ImageLength);
    // Black and white pixels are only ever set, so the row has to start out black; this also
    // zeroes the padding bits at its end.
    std::memset(out, 0, s.bytesPerRow);
    for (TW_UINT32 x = 0; x < w; ++x) {
        if (info.PixelType == TWPT_BW) {
            if (synthetic::White(x, y, w, h))
                out[x / 8] |= TW_UINT8(0x80 >> (x % 8));
            continue;
        }
        const int samples = info.SamplesPerPixel;
        for (int c = 0; c < samples; ++c) {
            const uint16_t v = samples == 1 ? synthetic::Gray(x, y, w, h)
                                            : synthetic::Sample(c, x, y, w, h);
            if (info.BitsPerSample[0] == 16)
                std::memcpy(out + (size_t(x) * samples + c) * 2, &v, 2); // host byte order
            else
                out[size_t(x) * samples + c] = TW_UINT8(v >> 8);
        }
    }
}

// Delivers the next strip, as many whole rows as fit in the application's buffer. At 225 rows and
// 7 per buffer, 32 calls return TWRC_SUCCESS and the 33rd delivers the last row with
// TWRC_XFERDONE. State 7 is accepted because the first strip already moves the source there.
TW_UINT16 MemoryTransfer(Source& s, TW_IMAGEMEMXFER* xfer)
{
    if (s.state != 6 && s.state != 7)
        return Fail(s, TWCC_SEQERROR);
    if (!xfer || !xfer->Memory.TheMem)
        return Fail(s, TWCC_BADVALUE);
    TW_UINT8* buffer = static_cast<TW_UINT8*>(xfer->Memory.TheMem);
    // With this flag TheMem is a handle and needs one more dereference to reach the bytes.
    if (xfer->Memory.Flags & TWMF_HANDLE)
        buffer = reinterpret_cast<TW_UINT8*>(*static_cast<Handle>(xfer->Memory.TheMem));
    const TW_UINT32 rowsFit = xfer->Memory.Length / s.bytesPerRow;
    if (rowsFit == 0)
        return Fail(s, TWCC_BADVALUE); // a buffer smaller than one row
    const TW_UINT32 rows = std::min(rowsFit, TW_UINT32(s.info.ImageLength) - s.rowsDone);
    for (TW_UINT32 r = 0; r < rows; ++r)
        RenderRow(s, s.rowsDone + r, buffer + size_t(r) * s.bytesPerRow);
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = s.bytesPerRow;
    xfer->Columns = TW_UINT32(s.info.ImageWidth);
    xfer->Rows = rows;
    xfer->XOffset = 0;
    // Must be taken before rowsDone moves on: it is the position of this strip's first row.
    xfer->YOffset = s.rowsDone;
    xfer->BytesWritten = rows * s.bytesPerRow;
    s.rowsDone += rows;
    s.state = 7;
    return s.rowsDone == TW_UINT32(s.info.ImageLength) ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// The image as a picture, as both the file and the native transfer hand it over.
PicHandle Picture(const Source& s)
{
    // PictImage takes 1, 8 or 24 bits per pixel, so both callers turn away 16-bit samples before
    // they get here.
    testsource::PictImage image;
    image.width = TW_UINT32(s.info.ImageWidth);
    image.height = TW_UINT32(s.info.ImageLength);
    image.bitsPerPixel = s.info.BitsPerPixel;
    image.xResolution = Fix32ToFloat(s.info.XResolution);
    image.yResolution = Fix32ToFloat(s.info.YResolution);
    image.bytesPerRow = s.bytesPerRow;
    image.pixels.resize(size_t(s.bytesPerRow) * image.height);
    for (TW_UINT32 y = 0; y < image.height; ++y)
        RenderRow(s, y, image.pixels.data() + size_t(y) * s.bytesPerRow);
    return testsource::RecordPicture(image);
}

// Writes the picture to the path set earlier through DAT_SETUPFILEXFER. A failure leaves the
// source in state 6, where the application can try again or end the transfer.
TW_UINT16 FileTransfer(Source& s)
{
    if (s.state != 6)
        return Fail(s, TWCC_SEQERROR);
    if (s.filePath.empty())
        return Fail(s, TWCC_BADVALUE);
    if (s.info.BitsPerSample[0] > 8)
        return Fail(s, TWCC_BADVALUE); // pictures hold at most 8 bits per sample
    PicHandle picture = Picture(s);
    if (!picture)
        return Fail(s, TWCC_LOWMEMORY);
    // The data goes to a neighbouring name first and is renamed when complete, so a failed write
    // does not leave half a picture under the requested name.
    const std::string temporary = s.filePath + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        DisposeHandle(reinterpret_cast<Handle>(picture));
        return Fail(s, TWCC_FILEWRITEERROR);
    }
    // A PICT file begins with 512 bytes that are not part of the picture; the handle's contents
    // follow them.
    const std::vector<char> header(512, 0);
    const size_t size = size_t(GetHandleSize(reinterpret_cast<Handle>(picture)));
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                         std::fwrite(*picture, 1, size, file) == size;
    DisposeHandle(reinterpret_cast<Handle>(picture));
    // fclose comes first so that the file is closed even after a failed write, and because
    // buffered data may fail only at that point. The rename runs only if everything before it
    // succeeded.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), s.filePath.c_str())) {
        std::remove(temporary.c_str());
        return Fail(s, TWCC_FILEWRITEERROR);
    }
    s.state = 7;
    return TWRC_XFERDONE;
}

// Hands the picture over in memory. The application owns the handle on success, which is why it is
// not disposed here; on failure *handle is left as it was.
TW_UINT16 NativeTransfer(Source& s, TW_HANDLE* handle)
{
    if (s.state != 6)
        return Fail(s, TWCC_SEQERROR);
    if (!handle)
        return Fail(s, TWCC_BADVALUE);
    if (s.info.BitsPerSample[0] > 8)
        return Fail(s, TWCC_BADVALUE);
    PicHandle picture = Picture(s);
    if (!picture)
        return Fail(s, TWCC_LOWMEMORY);
    *handle = reinterpret_cast<TW_HANDLE>(picture);
    s.state = 7;
    return TWRC_XFERDONE;
}

// The frame must have a positive area and lie within the glass: a right edge of 2.5 inches is
// refused, as the glass is 2.0 wide. At 1200 dpi this limits an image to 2400 by 3600 pixels,
// within the 16-bit coordinates of a picture.
bool ValidFrame(const TW_FRAME& f)
{
    const double l = Fix32ToFloat(f.Left), t = Fix32ToFloat(f.Top);
    const double r = Fix32ToFloat(f.Right), b = Fix32ToFloat(f.Bottom);
    return l >= 0 && t >= 0 && r > l && b > t && r <= kGlassWidth && b <= kGlassHeight;
}

// Handles the DG_CONTROL requests of an open source, including those that move it between states
// 4, 5 and 6. DS_Entry lets nothing through below state 4.
TW_UINT16 Control(Source& s, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    switch (DAT) {
    case DAT_CAPABILITY: {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        if (!cap)
            return Fail(s, TWCC_BADVALUE);
        if (MSG == MSG_SET)
            return SetCapability(s, cap);
        if (MSG == MSG_RESET && s.state != 4)
            return Fail(s, TWCC_SEQERROR);
        if (MSG == MSG_GET || MSG == MSG_GETCURRENT || MSG == MSG_GETDEFAULT || MSG == MSG_RESET)
            return GetCapability(s, cap, MSG);
        return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_USERINTERFACE: {
        auto* ui = static_cast<TW_USERINTERFACE*>(data);
        if (MSG == MSG_ENABLEDS) {
            if (s.state != 4)
                return Fail(s, TWCC_SEQERROR);
            if (!ui)
                return Fail(s, TWCC_BADVALUE);
            ui->ModalUI = 0;
            s.showUI = ui->ShowUI != 0;
            s.state = 5;
            s.eventsSeen = 0;
            // A flatbed's one image, or the sheets a client asks for by number (at most nine,
            // as from a feeder): -1, "as many as there are", is the one on the glass.
            {
                const auto asked = TW_INT16(CurrentValue(s, CAP_XFERCOUNT));
                s.pendingCount = asked > 1 ? TW_UINT16(std::min<TW_INT16>(asked, 9)) : 1;
            }
            // The image is laid out before the application hears of it, since it may ask for
            // DAT_IMAGEINFO as soon as it is notified.
            PrepareImage(s);
            if (!s.showUI) {
                // State 6 has to be set before the notification, or a transfer started in response
                // would be refused as out of sequence.
                s.state = 6;
                Notify(s, MSG_XFERREADY);
                Notify(s, MSG_CLOSEDSREQ);
            }
            return TWRC_SUCCESS;
        }
        if (MSG == MSG_DISABLEDS) {
            if (s.state < 5)
                return Fail(s, TWCC_SEQERROR);
            s.state = 4;
            // Messages left unread must not turn up in the next session.
            s.pending.clear();
            return TWRC_SUCCESS;
        }
        return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_EVENT: {
        auto* event = static_cast<TW_EVENT*>(data);
        if (MSG != MSG_PROCESSEVENT || !event)
            return Fail(s, TWCC_BADPROTOCOL);
        event->TWMessage = MSG_NULL;
        // Events count only while the source waits in state 5 with its interface shown, so the
        // scan starts once per enabling, on the third one.
        if (s.state == 5 && s.showUI && ++s.eventsSeen == 3) {
            s.state = 6; // the user pressed Scan
            Notify(s, MSG_XFERREADY);
        }
        // One message is handed out per event, the oldest first; without one the event goes back
        // to the application as its own.
        if (s.pending.empty())
            return TWRC_NOTDSEVENT;
        event->TWMessage = s.pending.front();
        s.pending.pop_front();
        return TWRC_DSEVENT;
    }
    case DAT_SETUPMEMXFER: {
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        if (MSG != MSG_GET || !setup)
            return Fail(s, TWCC_BADPROTOCOL);
        if (s.state < 4)
            return Fail(s, TWCC_SEQERROR);
        // Before enabling, no image may have been prepared for the current settings. Later the one
        // from MSG_ENABLEDS has to stay, because preparing again would rewind a running transfer.
        if (s.state == 4)
            PrepareImage(s);
        // An odd number of rows per strip, so the last strip comes out short.
        setup->MinBufSize = s.bytesPerRow;
        // For rows of 450 bytes this asks for 3150.
        setup->Preferred = s.bytesPerRow * 7;
        setup->MaxBufSize = std::max<TW_UINT32>(setup->Preferred, 1 << 20);
        return TWRC_SUCCESS;
    }
    case DAT_SETUPFILEXFER: {
        auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
        if (!setup)
            return Fail(s, TWCC_BADVALUE);
        if (MSG == MSG_SET) {
            if (s.state != 4 && s.state != 5 && s.state != 6)
                return Fail(s, TWCC_SEQERROR);
            if (setup->Format != TWFF_PICT || !IsValidTwString(setup->FileName))
                return Fail(s, TWCC_BADVALUE);
            s.filePath = TwString(setup->FileName);
            return TWRC_SUCCESS;
        }
        if (MSG == MSG_GET || MSG == MSG_GETDEFAULT) {
            SetTwString(setup->FileName, MSG == MSG_GET ? s.filePath : std::string());
            setup->Format = TWFF_PICT;
            setup->VRefNum = 0;
            return TWRC_SUCCESS;
        }
        return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_PENDINGXFERS: {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        if (!pending)
            return Fail(s, TWCC_BADVALUE);
        if (MSG == MSG_GET) {
            // Images are pending only once one is ready, so state 4 or 5 reports none.
            pending->Count = s.state >= 6 ? s.pendingCount : 0;
            return TWRC_SUCCESS;
        }
        if (MSG == MSG_ENDXFER || MSG == MSG_RESET) {
            if (s.state != 6 && s.state != 7)
                return Fail(s, TWCC_SEQERROR);
            // MSG_ENDXFER finishes one image and MSG_RESET drops them all. From a count of 3 the
            // first leaves 2 and state 6, the second leaves 0 and state 5.
            s.pendingCount = MSG == MSG_ENDXFER && s.pendingCount > 0 ? s.pendingCount - 1 : 0;
            pending->Count = TW_INT16(s.pendingCount);
            s.state = s.pendingCount > 0 ? 6 : 5;
            if (s.pendingCount > 0)
                PrepareImage(s); // the next sheet, ready at once
            return TWRC_SUCCESS;
        }
        return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_STATUS: {
        auto* status = static_cast<TW_STATUS*>(data);
        if (MSG != MSG_GET || !status)
            return Fail(s, TWCC_BADPROTOCOL);
        status->ConditionCode = s.condition;
        // Reading the condition uses it up, so a second request reports success.
        s.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    default:
        return Fail(s, TWCC_BADPROTOCOL);
    }
}

// Handles the DG_IMAGE requests: the image's description, its frame and the three ways to transfer
// it.
TW_UINT16 Image(Source& s, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    switch (DAT) {
    case DAT_IMAGEINFO:
        if (MSG != MSG_GET || !data)
            return Fail(s, TWCC_BADPROTOCOL);
        // The description is available until the first strip has been taken, which moves the
        // source to state 7.
        if (s.state != 6)
            return Fail(s, TWCC_SEQERROR);
        *static_cast<TW_IMAGEINFO*>(data) = s.info;
        return TWRC_SUCCESS;
    case DAT_IMAGELAYOUT: {
        auto* layout = static_cast<TW_IMAGELAYOUT*>(data);
        if (!layout)
            return Fail(s, TWCC_BADVALUE);
        if (MSG == MSG_SET) {
            // The frame decides the image's size, so it may not change once the source is enabled.
            if (s.state != 4)
                return Fail(s, TWCC_SEQERROR);
            if (!ValidFrame(layout->Frame))
                return Fail(s, TWCC_BADVALUE);
            s.frame = layout->Frame;
            return TWRC_SUCCESS;
        }
        if (MSG == MSG_GET || MSG == MSG_GETDEFAULT || MSG == MSG_RESET) {
            if (MSG == MSG_RESET)
                s.frame = TW_FRAME{FloatToFix32(0), FloatToFix32(0), FloatToFix32(kGlassWidth),
                                   FloatToFix32(kGlassHeight)};
            layout->Frame = s.frame;
            layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
            return TWRC_SUCCESS;
        }
        return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_IMAGEMEMXFER:
        if (MSG != MSG_GET)
            return Fail(s, TWCC_BADPROTOCOL);
        return MemoryTransfer(s, static_cast<TW_IMAGEMEMXFER*>(data));
    case DAT_IMAGEFILEXFER:
        if (MSG != MSG_GET)
            return Fail(s, TWCC_BADPROTOCOL);
        return FileTransfer(s);
    case DAT_IMAGENATIVEXFER:
        if (MSG != MSG_GET)
            return Fail(s, TWCC_BADPROTOCOL);
        return NativeTransfer(s, static_cast<TW_HANDLE*>(data));
    default:
        return Fail(s, TWCC_BADPROTOCOL);
    }
}

} // namespace

// The entry point the manager looks up by name, hence the C linkage and the default visibility.
// Identity requests are handled first because they must work before the source is open; the rest
// goes to Control or Image by data group.
extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    Source& s = gSource;
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY) {
        auto* identity = static_cast<TW_IDENTITY*>(data);
        if (!identity)
            return Fail(s, TWCC_BADVALUE);
        switch (MSG) {
        case MSG_GET:
            MakeIdentity(*identity);
            return TWRC_SUCCESS;
        case MSG_OPENDS:
            if (s.state != 3)
                return Fail(s, TWCC_SEQERROR);
            MakeIdentity(*identity);
            // Notify passes this identity to the manager as the sender of its messages.
            s.self = *identity;
            s.app = *origin;
            // Each open starts from the defaults, so settings from an earlier session do not carry
            // over.
            ResetCapabilities(s);
            s.pending.clear();
            s.state = 4;
            return TWRC_SUCCESS;
        case MSG_CLOSEDS:
            // An enabled source has to be disabled before it can be closed.
            if (s.state != 4)
                return Fail(s, TWCC_SEQERROR);
            s.state = 3;
            return TWRC_SUCCESS;
        default:
            return Fail(s, TWCC_BADPROTOCOL);
        }
    }
    if (s.state < 4) {
        // The reason for a failed open must be readable although the source is still closed.
        if (DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET && data) {
            static_cast<TW_STATUS*>(data)->ConditionCode = s.condition;
            s.condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
        return Fail(s, TWCC_SEQERROR);
    }
    if (DG == DG_CONTROL)
        return Control(s, DAT, MSG, data);
    if (DG == DG_IMAGE)
        return Image(s, DAT, MSG, data);
    return Fail(s, TWCC_BADPROTOCOL);
}
