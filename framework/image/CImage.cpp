// The image object: construction, settings with their dirty and refresh rules, the scan-flow
// lookup, visibility with the work put off while hidden, and the factory registry.
#include "framework/image/CImage.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/image/ColorProfiles.h"
#include "platform/powerplant/LGWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// A length-prefixed string: the first byte, 5, counts the characters that follow. The constructor
// relies on it instead of searching for the end.
const unsigned char sTempFileName[] = "\x05~LVI_";

CImage::ProgressRoutine CImage::sCallback = nullptr;
void* CImage::sCallbackUserData1 = nullptr;
void* CImage::sCallbackUserData2 = nullptr;
// The same value SetProcessingCallback falls back to when it is given no positive line count.
long CImage::sCallbackLine = 20;
long CImage::sUniqueNum = 0;
char CImage::sDeviceName[256] = {0};

namespace {

struct SCreatorEntry {
    UInt32 id;
    CImage::Creator creator;
};

// The list is a local static, built at the first call, so a class may register itself during
// static initialisation in whatever order the files come.
std::vector<SCreatorEntry>& Creators()
{
    static std::vector<SCreatorEntry> sCleators;
    return sCleators;
}

} // namespace

CImage::CImage(const Rect& bounds, long resolution, long bitsPerSample, long samplesPerPixel, long rotation,
               EImageClass imageClass, long mirror)
    : m_imageClass(imageClass), m_resolution(resolution), m_defaultRotation(rotation), m_rotation(rotation),
      m_mirror(mirror ? 1 : 0), m_bounds(bounds), m_bitsPerSample(UInt32(bitsPerSample)),
      m_samplesPerPixel(UInt32(samplesPerPixel))
{
    // Bounds with right before left would give a negative width, which would become a huge
    // unsigned number in the product below; it counts as 0 instead.
    const SInt32 width = std::max<SInt32>(0, GetWidth());
    m_rowBytes = m_bitsPerSample / 8 * m_samplesPerPixel * UInt32(width);

    char number[16];
    // The counter is cut to four digits, so names repeat after 10000 images within a run.
    std::snprintf(number, sizeof number, "%04d.tmp", int(sUniqueNum++ % 10000));
    std::memset(&m_cacheFile, 0, sizeof m_cacheFile);
    // The cache folder is read at construction; an image made before the folder is set up does not
    // pick it up later.
    m_cacheFile.vRefNum = sVRefNum;
    m_cacheFile.parID = sParID;
    const size_t prefix = sTempFileName[0];
    const size_t digits = std::strlen(number);
    std::memcpy(m_cacheFile.name + 1, sTempFileName + 1, prefix);
    std::memcpy(m_cacheFile.name + 1 + prefix, number, digits);
    // The name is length-prefixed and gets no terminating zero. For number 7 it is ~LVI_0007.tmp,
    // and the length byte is 5 + 8 = 13.
    m_cacheFile.name[0] = UInt8(prefix + digits);
}

CImage::~CImage()
{
    // The shared gamma sets outlive the image. Their owner pointers are cleared so that the next
    // image to take a set over does not reach back to a destroyed one.
    if (s1stGammaOwner == this)
        s1stGammaOwner = nullptr;
    if (s2ndGammaOwner == this)
        s2ndGammaOwner = nullptr;
    if (sStadGammaOwner == this)
        sStadGammaOwner = nullptr;
    if (sHistGammaOwner == this)
        sHistGammaOwner = nullptr;
    if (m_colorWorld) {
        cmm_Close(m_colorWorld);
        m_colorWorld = nullptr;
    }
    kDisposePtr(reinterpret_cast<char*>(m_toneInfo));
    kDisposePtr(reinterpret_cast<char*>(m_rawData));
    kDisposePtr(reinterpret_cast<char*>(m_derodInfo));
    delete m_offscreen;
    // A folder id of 0 means that no cache folder was set when the image was made, so there is no
    // file to delete.
    if (m_cacheFile.parID != 0)
        kDeletePrivateTempFile(m_cacheFile);
}

void CImage::SetDeviceName(const char* name)
{
    if (!name)
        name = "";
    // Longer names are cut to 255 characters, which leaves room for the terminating zero.
    const size_t length = std::min<size_t>(std::strlen(name), sizeof sDeviceName - 1);
    std::memcpy(sDeviceName, name, length);
    sDeviceName[length] = 0;
}

void CImage::SetToneInfo(const void* record, long size)
{
    // A null record or a size of 0 or less means no record at all; 600 bytes are cut to 448.
    const UInt32 wanted = record && size > 0 ? UInt32(std::min<long>(size, kToneInfoSize)) : 0;
    // The buffer is replaced only when the size changes; a record of the same size overwrites it
    // in place.
    if (wanted != m_toneInfoSize) {
        kDisposePtr(reinterpret_cast<char*>(m_toneInfo));
        // Pointer and size are reset before the new allocation, so a failure leaves the image
        // without a record and not with a pointer to freed memory.
        m_toneInfo = nullptr;
        m_toneInfoSize = 0;
        if (wanted == 0)
            return;
        m_toneInfo = reinterpret_cast<UInt8*>(kNewPtr(SInt32(wanted)));
        if (!m_toneInfo)
            return;
        m_toneInfoSize = wanted;
    }
    if (m_toneInfo)
        std::memcpy(m_toneInfo, record, wanted);
}

void CImage::Refresh(bool refresh, unsigned char firstGamma)
{
    // The value named firstGamma arrives as the last argument of ImageProcessing, which the class
    // declares as showBands; the first-gamma argument is 1 for each refresh.
    if (refresh)
        ImageProcessing(0, GetHeight(), 1, firstGamma);
}

void CImage::ConvertColor(EColorMode mode, bool refresh)
{
    // Only a change of the mode's kind marks the image dirty. Two modes that agree on both tests
    // do not, though the new mode is stored and the analysis marked as pending either way.
    if (IsColorMode(mode) != IsColorMode(m_colorMode) || IsBackWhiteMode(mode) != IsBackWhiteMode(m_colorMode))
        m_dirty = 1;
    m_colorMode = mode;
    m_analysisPending = 1;
    Refresh(refresh);
}

void CImage::SetThreshold(unsigned long threshold, bool refresh)
{
    const bool changed = threshold != m_threshold;
    m_threshold = UInt32(threshold);
    // The threshold is stored in each mode but matters only in black and white; elsewhere the
    // image is neither marked dirty nor processed.
    if (m_colorMode != kColorModeBlackWhite)
        return;
    if (changed)
        m_dirty = 1;
    Refresh(refresh);
}

void CImage::SetColorSetting(EColorSetting setting, bool refresh, const SCMMProfInfo* source,
                             const SCMMProfInfo* destination)
{
    if (setting != m_colorSetting)
        m_dirty = 1;
    m_colorSetting = setting;
    // Only colour matching replaces the profiles; the other settings leave the earlier pointers in
    // place. The pointers are stored, not the profiles, so the caller must keep those alive.
    if (setting == kColorSettingMatching)
        SetColorSyncProfiles(source, destination);
    m_analysisPending = 1;
    Refresh(refresh);
}

void CImage::SetUnsharp(bool on, bool refresh)
{
    if (UInt8(on) != m_unsharp)
        m_dirty = 1;
    m_unsharp = on ? 1 : 0;
    Refresh(refresh);
}

void CImage::SetDEROD(EDeroD level, bool refresh, unsigned char firstGamma)
{
    if (level != m_derod)
        m_dirty = 1;
    m_derod = level;
    Refresh(refresh, firstGamma);
}

void CImage::SetMirelImage(EBackLight level, bool refresh, unsigned char firstGamma)
{
    if (level != m_backLight)
        m_dirty = 1;
    m_backLight = level;
    Refresh(refresh, firstGamma);
}

void CImage::NegaPosiImage(bool on, bool refresh)
{
    if (UInt8(on) != m_negaPosi)
        m_dirty = 1;
    m_negaPosi = on ? 1 : 0;
    Refresh(refresh);
}

void CImage::MirrorImage(bool on, bool refresh, long* rotation)
{
    // The rotation codes are exchanged only when the mirror state really changes, so a repeated
    // call does not turn the picture back. With code 1, switching the mirror on gives 3.
    if (UInt8(on) != m_mirror) {
        m_dirty = 1;
        if (rotation) {
            // A mirrored picture turns the other way round.
            if (m_rotation == 1)
                m_rotation = 3;
            else if (m_rotation == 3)
                m_rotation = 1;
        }
    }
    m_mirror = on ? 1 : 0;
    if (rotation)
        *rotation = m_rotation;
    Refresh(refresh);
}

void CImage::RotateImage(long rotation, unsigned char refresh)
{
    if (rotation != m_rotation)
        m_dirty = 1;
    m_rotation = rotation;
    Refresh(refresh != 0);
}

void CImage::ApplySTADGamma(unsigned char on, unsigned char refresh)
{
    m_stadMode = on ? 1 : 0;
    if (!on) {
        // The pointers are cleared first, so a fetch that sets none of them leaves null and not
        // the old tables. This setter does not mark the image dirty.
        m_baseGammaR = m_baseGammaG = m_baseGammaB = nullptr;
        Get2ndBaseGamma(&m_baseGammaR, &m_baseGammaG, &m_baseGammaB);
    }
    Refresh(refresh != 0);
}

void CImage::SetOutItemID(unsigned long id, unsigned char markDirty)
{
    m_outputItem = UInt32(id);
    if (markDirty)
        m_dirty = 1;
}

SFlowHeader CImage::ScanFlowKey(EImageClass imageClass, EColorSetting setting, EColorMode mode)
{
    // The colour setting is an offset on the kind: 0 normal, 1 matching, 2 plain.
    const uint32_t bySetting = setting == kColorSettingMatching ? 1 : setting == kColorSettingPlain ? 2 : 0;
    SFlowHeader key;
    // Only kImageFilm2 has a kind of its own. kImageFilm uses the ordinary one and differs from a
    // print by the film word: with matching, its key is kFlowOrdinary + 1 and film 1.
    key.kind = (imageClass == kImageFilm2 ? kFlowFilmImage : kFlowOrdinary) + bySetting;
    key.film = IsFilmClass(imageClass) ? 1 : 0;
    key.colorMode = IsColorMode(mode) ? kFlowColor : IsGrayMode(mode) ? kFlowGray8 : kFlowBlackWhite;
    return key;
}

// Keeps a pointer to the row, so a row passed in must outlive its use here. ConvertColor and
// SetColorSetting change parts of the key but do not call this themselves.
void CImage::SetScanFlow(const SScanFlow* flow)
{
    if (flow) {
        m_scanFlow = flow;
        return;
    }
    CScanFlow* flows = CScanFlow::GetScanFlow();
    // Several combinations have no row: every reader takes a missing row as all words 0.
    m_scanFlow = flows ? flows->Get(ScanFlowKey(m_imageClass, m_colorSetting, m_colorMode)) : nullptr;
}

SInt32 CImage::FlowWord(int index) const
{
    // The row is read as eleven 32-bit words, numbered 0 to 10; other numbers give 0, as a missing
    // row does.
    if (!m_scanFlow || index < 0 || index >= 11)
        return 0;
    return reinterpret_cast<const int32_t*>(m_scanFlow)[index];
}

void CImage::SetVisible(unsigned char visible)
{
    // Only the step from hidden to visible starts the work that was put off; showing a visible
    // image again does nothing more. The new state is stored first, because work asked for while
    // hidden is put off.
    const bool becameVisible = !m_visible && visible;
    m_visible = visible ? 1 : 0;
    if (!becameVisible)
        return;
    if (m_pendingWork & kPendingAnalysis) {
        TRect<double> area(m_deferredStadRect);
        AdaptiveGammaGenerate(&area, 0, 0);
    }
    // The pending bits are read again after the analysis, so a change the analysis makes to them
    // decides whether the image is still processed here.
    if (m_pendingWork & kPendingProcessing)
        ImageProcessing(0, GetHeight(), 1, 1);
}

void CImage::Realize()
{
    // Runs the pending analysis without showing the image, with the force argument set, unlike
    // SetVisible. Pending processing is not started here.
    if (m_pendingWork & kPendingAnalysis) {
        TRect<double> area(m_deferredStadRect);
        AdaptiveGammaGenerate(&area, 1, 0);
    }
}

void CImage::SetProcessingCallback(ProgressRoutine routine, void* userData1, void* userData2, long lines)
{
    sCallback = routine;
    sCallbackUserData1 = userData1;
    sCallbackUserData2 = userData2;
    sCallbackLine = lines > 0 ? lines : 20;
}

void CImage::Register(UInt32 id, Creator creator)
{
    auto& creators = Creators();
    // The first creator registered for an id stays; a later one for the same id is ignored.
    for (const auto& entry : creators)
        if (entry.id == id)
            return;
    creators.push_back({id, creator});
}

void CImage::ClearRegistry() { Creators().clear(); }

CImage* CImage::UnflattenImage(unsigned char* stream, UInt32 length)
{
    if (!stream || length < 8)
        return nullptr;
    // The id is put together byte by byte, highest first, because the header is still in
    // big-endian order here. The bytes 49 6D 67 65 give 0x496D6765 on any host.
    const UInt32 id = UInt32(stream[0]) << 24 | UInt32(stream[1]) << 16 | UInt32(stream[2]) << 8 | stream[3];
    const auto& creators = Creators();
    const auto entry =
        std::find_if(creators.begin(), creators.end(), [id](const SCreatorEntry& e) { return e.id == id; });
    // Leaves before the conversion, so the stream of an unknown class keeps its original byte
    // order.
    if (entry == creators.end() || !entry->creator)
        return nullptr;
    // The header is converted only when the stream holds it whole.
    if (length < kFlattenHeaderSize)
        return nullptr;
    FlattenSwapBigToHost(stream);
    return entry->creator(stream, length);
}
