// The image cache: the private cache folder, each image's cache file with its five slots, the
// four gamma sets all images share (a set's buffer belongs to one image at a time and is
// swapped through the cache files), and the raw data that can be purged into the file.
#include "framework/image/CImage.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Lends four in-memory gamma sets to one image at a time and moves tables and pixels between
// memory and disk. The Set and Get methods describe one set in an SGammaSet; UseGammaSet then
// saves the previous owner's changed tables, records the new owner and loads or rebuilds that
// image's own tables. Pixels take a separate path, out through Purge and back through
// LoadRawImage, and both paths meet in SetImageData and GetImageData. InitializeImageCache has to
// run first, because the gamma setters return without effect while the buffers are null.
unsigned short* CImage::s1stGamma = nullptr;
unsigned short* CImage::s2ndGamma = nullptr;
unsigned short* CImage::sSTADGamma = nullptr;
unsigned short* CImage::sHistGamma = nullptr;
CImage* CImage::s1stGammaOwner = nullptr;
CImage* CImage::s2ndGammaOwner = nullptr;
CImage* CImage::sStadGammaOwner = nullptr;
CImage* CImage::sHistGammaOwner = nullptr;
short CImage::sVRefNum = 0;
long CImage::sParID = 0;

// One shared set: its buffer, its owner, the image's flags for it and its slot.
struct CImage::SGammaSet {
    // Buffer and owner are references to the static members, so assigning through a local
    // SGammaSet changes the state all images share.
    unsigned short*& buffer;
    CImage*& owner;
    int flag;  // index into the image's dirty and saved flags
    EImageDataType slot;
};

namespace {

// These values index m_gammaDirty and m_gammaSaved. CreateImageSelf writes m_gammaSaved with the
// bare numbers 2 and 0, so renumbering here would mark the wrong set there.
enum { kFirstFlag = 0, kSecondFlag = 1, kStadFlag = 2, kHistFlag = 3 };

bool IsCacheFileName(const unsigned char* name)
{
    // Both names are Pascal strings with the length in byte 0. The length test comes first: with a
    // prefix of 4 characters, a name of 3 is refused before any bytes are compared.
    const size_t prefix = sTempFileName[0];
    return name[0] >= prefix && std::memcmp(name + 1, sTempFileName + 1, prefix) == 0;
}

// Deletes the image cache files in the folder (folders of that name are left alone).
void DeleteCacheFiles(short vRefNum, long dirID)
{
    std::vector<FSSpec> doomed;
    // The directory index starts at 1, and the first error, normally the end of the folder, stops
    // the listing.
    for (SInt16 index = 1;; ++index) {
        Str255 name = {0};
        CInfoPBRec pb;
        std::memset(&pb, 0, sizeof pb);
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = vRefNum;
        pb.hFileInfo.ioDirID = dirID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        if ((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0 || !IsCacheFileName(name))
            continue;
        FSSpec spec;
        std::memset(&spec, 0, sizeof spec);
        spec.vRefNum = vRefNum;
        spec.parID = dirID;
        std::memcpy(spec.name, name, size_t(name[0]) + 1);
        doomed.push_back(spec);
    }
    // Deletion waits until the listing is complete, because removing entries while walking by
    // index would shift the later ones and skip some.
    for (const FSSpec& spec : doomed)
        kDeletePrivateTempFile(spec);
}

// A process that ends without releasing the cache leaves no cache file behind.
void DeleteCacheFilesAtExit()
{
    // ReleaseImageCache zeroes both ids, so after an orderly release this hook finds nothing to
    // do.
    if (CImage::sVRefNum != 0 && CImage::sParID != 0)
        DeleteCacheFiles(CImage::sVRefNum, CImage::sParID);
}

unsigned short* NewGammaSet()
{
    return reinterpret_cast<unsigned short*>(kNewPtr(SInt32(kGammaSetBytes)));
}

// Fills three tables of 65536 entries, red, green and blue in turn, so that each value maps to
// itself: green entry 1000 sits at index 66536 and holds 1000.
void MakeIdentity(unsigned short* set)
{
    for (int t = 0; t < 3; ++t)
        for (UInt32 i = 0; i < 65536; ++i)
            set[t * 65536 + i] = UInt16(i);
}

// Moves the whole of size bytes with pread or pwrite, going on after short transfers and
// interruptions.
template <class Transfer, class Bytes> bool TransferAll(Transfer transfer, int fd, Bytes* data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = transfer(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0, which pread gives at the end of the file, counts as failure, so a file
        // that is too short does not pass as a full read.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

bool WriteAll(int fd, const UInt8* data, size_t size, off_t offset) { return TransferAll(pwrite, fd, data, size, offset); }
bool ReadAll(int fd, UInt8* data, size_t size, off_t offset) { return TransferAll(pread, fd, data, size, offset); }

// Copies the given tables into a set's red, green and blue thirds; a missing table leaves its
// third as it is.
void CopyTables(unsigned short* set, const unsigned short* r, const unsigned short* g, const unsigned short* b)
{
    if (r)
        std::memcpy(set, r, kGammaTableBytes);
    if (g)
        std::memcpy(set + 65536, g, kGammaTableBytes);
    if (b)
        std::memcpy(set + 2 * 65536, b, kGammaTableBytes);
}

} // namespace

void CImage::InitializeImageCache(short vRefNum, long dirID)
{
    static bool sExitHookInstalled = false;
    SInt16 volume = 0;
    SInt32 folder = 0;
    // The folder is looked up before anything is released, so a failure here leaves the present
    // cache as it was.
    if (OSErr err = kFindPrivateTempFolder(vRefNum, SInt32(dirID), &volume, &folder); err != noErr)
        Throw_(err);
    // The ids are set before the release so that it deletes cache files an earlier run left in
    // this folder. The release then zeroes them, which is why they are assigned again below.
    sVRefNum = volume;
    sParID = folder;
    sUniqueNum = 0;
    ReleaseImageCache();
    sVRefNum = volume;
    sParID = folder;
    // The cache can be initialized more than once in a process, but the exit hook is registered a
    // single time.
    if (!sExitHookInstalled) {
        std::atexit(DeleteCacheFilesAtExit);
        sExitHookInstalled = true;
    }
    unsigned short** sets[] = {&s1stGamma, &s2ndGamma, &sHistGamma, &sSTADGamma};
    for (unsigned short** set : sets) {
        if (*set)
            continue;
        *set = NewGammaSet();
        if (!*set) {
            // MemError may report no error even though the allocation returned null, so memFullErr
            // is thrown in that case.
            const OSErr err = MemError();
            Throw_(err != noErr ? err : OSErr(memFullErr));
        }
    }
    // Every set starts as the identity: a set no image has filled yet leaves the picture as it is.
    for (unsigned short** set : sets)
        MakeIdentity(*set);
}

void CImage::ReleaseImageCache()
{
    unsigned short** sets[] = {&sHistGamma, &s1stGamma, &s2ndGamma, &sSTADGamma};
    for (unsigned short** set : sets) {
        kDisposePtr(reinterpret_cast<char*>(*set));
        *set = nullptr;
    }
    // The files go while the folder ids are still known; the ids are cleared only afterwards.
    if (sVRefNum != 0 && sParID != 0)
        DeleteCacheFiles(sVRefNum, sParID);
    sVRefNum = 0;
    sParID = 0;
}

// Gamma slots lie 0x60000 bytes apart, the size of 3 tables of 65536 two-byte entries. A size of 0
// marks the raw data, which has no fixed length, and both SetImageData and GetImageData test for
// it.
void CImage::GetDataOffsetAndSize(EImageDataType type, long& offset, long& size)
{
    switch (type) {
    case kSecondGammaData: offset = 0, size = kGammaSetBytes; break;
    case kStadGammaData: offset = 0x60000, size = kGammaSetBytes; break;
    case kFirstGammaData: offset = 0xC0000, size = kGammaSetBytes; break;
    case kHistGammaData: offset = 0x120000, size = kGammaSetBytes; break;
    default: offset = kCacheRawOffset, size = 0; break;
    }
}

bool CImage::SetImageData(const FSSpec& file, EImageDataType type, const void* data, long size)
{
    if (file.parID == 0 || !data || size < 0)
        return false;
    long offset = 0, slotSize = 0;
    GetDataOffsetAndSize(type, offset, slotSize);
    // A longer block would run on into the neighbouring slot. Raw data skips this test because its
    // slot size is 0.
    if (slotSize != 0 && size > slotSize)
        return false;
    OSErr err = noErr;
    // Only a missing file leads to creating one; any other open error ends the call with false.
    int fd = kOpenPrivateTempFile(file, true, &err);
    if (fd < 0 && err == fnfErr)
        fd = kCreatePrivateTempFile(file, &err);
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat st;
    // Every gamma slot exists after a write; a slot never written reads back as zeros.
    if (fstat(fd, &st) != 0 || (st.st_size < off_t(kCacheRawOffset) && ftruncate(fd, kCacheRawOffset) != 0))
        ok = false;
    if (ok)
        ok = WriteAll(fd, static_cast<const UInt8*>(data), size_t(size), offset);
    // The raw data runs to the end of the file.
    if (ok && type == kRawImageData)
        ok = ftruncate(fd, off_t(offset) + size) == 0;
    // Errors in delayed writes can surface at close, so a failed close also counts as a failed
    // save.
    if (close(fd) != 0)
        ok = false;
    return ok;
}

// For raw data, size brings in the buffer's capacity and takes out the byte count. For a gamma
// slot the incoming value is ignored, and the buffer must hold a whole set.
bool CImage::GetImageData(const FSSpec& file, EImageDataType type, void* data, long& size)
{
    long offset = 0, slotSize = 0;
    GetDataOffsetAndSize(type, offset, slotSize);
    // The capacity has to be read before the next line overwrites size.
    const long capacity = type == kRawImageData ? size : slotSize;
    size = slotSize;
    if (file.parID == 0 || !data || capacity < 0)
        return false;
    OSErr err = noErr;
    const int fd = kOpenPrivateTempFile(file, false, &err);
    if (fd < 0) {
        // A missing file counts as success with size 0, so callers must check the size as well as
        // the result, as UseGammaSet and LoadRawImage do.
        size = 0;
        return err == fnfErr;
    }
    bool ok = true;
    if (slotSize == 0) {
        // The rest of the file, bounded by the caller's buffer.
        struct stat st;
        // With 600 raw bytes in the file and a capacity of 1000, size becomes 600. A file that
        // ends before the raw area fails.
        ok = fstat(fd, &st) == 0 && st.st_size >= offset;
        size = ok ? long(std::min<off_t>(st.st_size - offset, capacity)) : 0;
    }
    if (ok)
        ok = ReadAll(fd, static_cast<UInt8*>(data), size_t(size), offset);
    close(fd);
    return ok;
}

// ---- Shared sets.

bool CImage::SaveGammaSet(SGammaSet& set)
{
    // Having no owner, no unsaved change or no buffer means there is nothing to write, and that
    // counts as success.
    CImage* owner = set.owner;
    if (!owner || !owner->m_gammaDirty[set.flag] || !set.buffer)
        return true;
    owner->m_gammaDirty[set.flag] = 0;
    const bool saved = SetImageData(owner->m_cacheFile, set.slot, set.buffer, kGammaSetBytes);
    // A failed save leaves the owner's file without its tables: they are rebuilt when it loads.
    owner->m_gammaSaved[set.flag] = saved ? 1 : 0;
    return saved;
}

void CImage::TakeGammaSet(SGammaSet& set)
{
    // The buffer still holds the previous owner's tables after this; loading or overwriting them
    // is left to the caller.
    if (set.owner != this)
        SaveGammaSet(set);
    set.owner = this;
}

// Fills the buffer for an image whose saved tables are absent or unreadable. It expects the image
// to own the set already.
void CImage::RebuildGammaSet(SGammaSet& set)
{
    switch (set.flag) {
    case kFirstFlag:
    case kHistFlag: MakeIdentity(set.buffer); break;
    case kStadFlag: {
        // The analysis runs again on the next request; meanwhile the base gamma stands in.
        m_analysisPending = 1;
        ResetLastStadRect();
        if (EnsureBaseGamma())
            CopyTables(set.buffer, m_baseGammaR, m_baseGammaG, m_baseGammaB);
        else
            MakeIdentity(set.buffer);
        break;
    }
    default: break;  // the user's tone curve cannot be rebuilt: the buffer keeps the curve in use
    }
}

void CImage::UseGammaSet(SGammaSet& set, unsigned char load)
{
    // An image that already owns the set returns even when load is true, as the buffer may hold
    // changes newer than its file. A caller passing false must therefore fill the buffer itself,
    // since a later load request will not.
    if (set.owner == this || !set.buffer)
        return;
    TakeGammaSet(set);
    if (!load)
        return;
    long size = 0;
    // The size test catches the missing file, which GetImageData reports as success with 0 bytes.
    if (!m_gammaSaved[set.flag] || !GetImageData(m_cacheFile, set.slot, set.buffer, size) ||
        size != long(kGammaSetBytes)) {
        m_gammaSaved[set.flag] = 0;
        RebuildGammaSet(set);
    }
}

void CImage::Use1stGamma(unsigned char load)
{
    SGammaSet set{s1stGamma, s1stGammaOwner, kFirstFlag, kFirstGammaData};
    UseGammaSet(set, load);
}

void CImage::Use2ndGamma(unsigned char load)
{
    SGammaSet set{s2ndGamma, s2ndGammaOwner, kSecondFlag, kSecondGammaData};
    UseGammaSet(set, load);
}

void CImage::UseSTADGamma(unsigned char load)
{
    SGammaSet set{sSTADGamma, sStadGammaOwner, kStadFlag, kStadGammaData};
    UseGammaSet(set, load);
}

void CImage::UseHistGamma(unsigned char load)
{
    SGammaSet set{sHistGamma, sHistGammaOwner, kHistFlag, kHistGammaData};
    UseGammaSet(set, load);
}

void CImage::SetFirstGamma(unsigned short* tables)
{
    SGammaSet set{s1stGamma, s1stGammaOwner, kFirstFlag, kFirstGammaData};
    if (!set.buffer)
        return;
    // The old tables are saved before the owner changes, because SaveGammaSet writes to the file
    // of whoever owns the set at that moment.
    SaveGammaSet(set);
    set.owner = this;
    m_gammaDirty[kFirstFlag] = 1;
    m_analysisPending = 1;
    if (tables)
        std::memcpy(set.buffer, tables, kGammaSetBytes);
}

// With null tables the image adopts what the buffer already holds and marks it dirty, which is how
// CopyStadGamma hands tables over.
void CImage::SetSTADGamma(unsigned short* tables)
{
    SGammaSet set{sSTADGamma, sStadGammaOwner, kStadFlag, kStadGammaData};
    if (!set.buffer)
        return;
    SaveGammaSet(set);
    set.owner = this;
    m_gammaDirty[kStadFlag] = 1;
    if (tables)
        std::memcpy(set.buffer, tables, kGammaSetBytes);
}

void CImage::SetToneCurve(unsigned short* r, unsigned short* g, unsigned short* b, bool refresh)
{
    if (!s2ndGamma)
        return;
    // Nothing is loaded from the file, since the curves passed in are about to replace the
    // contents.
    Use2ndGamma(false);
    m_gammaDirty[kSecondFlag] = 1;
    CopyTables(s2ndGamma, r, g, b);
    if (refresh)
        ImageProcessing(0, GetHeight(), 1, 1);
}

void CImage::SetHistCurve(unsigned short* r, unsigned short* g, unsigned short* b)
{
    if (!sHistGamma)
        return;
    UseHistGamma(false);
    m_gammaDirty[kHistFlag] = 1;
    CopyTables(sHistGamma, r, g, b);
}

namespace {

// Null output pointers are skipped, and a null set gives null tables instead of offsets from null.
void TablesOf(unsigned short* set, unsigned short** r, unsigned short** g, unsigned short** b)
{
    if (r)
        *r = set;
    if (g)
        *g = set ? set + 65536 : nullptr;
    if (b)
        *b = set ? set + 2 * 65536 : nullptr;
}

} // namespace

// The returned pointers lead into the shared buffer, so they show this image's curve only until
// another image takes the set or the cache is released.
void CImage::GetToneCurve(unsigned short** r, unsigned short** g, unsigned short** b)
{
    Use2ndGamma(true);
    TablesOf(s2ndGamma, r, g, b);
}

void CImage::GetHistCurve(unsigned short** r, unsigned short** g, unsigned short** b)
{
    UseHistGamma(true);
    TablesOf(sHistGamma, r, g, b);
}

void CImage::GetFirstGamma(unsigned short** r, unsigned short** g, unsigned short** b)
{
    Use1stGamma(true);
    TablesOf(s1stGamma, r, g, b);
}

void CImage::GetSTADGamma(unsigned short** r, unsigned short** g, unsigned short** b)
{
    if (m_stadMode) {
        // Analysis that was put off is run before the tables are handed out, but only for a
        // visible image.
        if ((m_pendingWork & kPendingAnalysis) && m_visible) {
            TRect<double> area(m_deferredStadRect);
            AdaptiveGammaGenerate(&area, 0, 0);
        }
        UseSTADGamma(true);
        TablesOf(sSTADGamma, r, g, b);
    } else if (r && g && b) {
        Get2ndBaseGamma(r, g, b);
    }
}

void CImage::CopyStadGamma(CImage* destination)
{
    if (!destination)
        return;
    // In STAD mode this brings the source's tables into the shared buffer. The next call saves
    // them to the source's file if they are dirty and makes the destination the owner, without
    // copying the buffer.
    GetSTADGamma(nullptr, nullptr, nullptr);
    destination->SetSTADGamma(nullptr);
}

// ---- Raw data.

SInt16 CImage::SetRawData(long top, long bottom, const unsigned char* source)
{
    // Purged pixels come back first, so that writing a few rows keeps the others.
    if (m_purged)
        LoadRawImage();
    const SInt32 height = std::max<SInt32>(0, GetHeight());
    const size_t size = size_t(m_rowBytes) * size_t(height);
    if (!m_rawData && !m_purged && size > 0) {
        // kNewPtr takes a signed 32-bit size, so a larger value would not survive the cast.
        if (size > size_t(INT32_MAX))
            return memFullErr;
        m_rawData = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size)));
        if (!m_rawData)
            return memFullErr;
        std::memset(m_rawData, 0xFF, size);
    }
    if (!m_rawData || !source)
        return noErr;
    // Rows are clipped to the image: top -5 and bottom 20 with a height of 10 copy rows 0 to 9.
    // The source is indexed by the same row number, so it must point at row 0.
    top = std::max<long>(top, 0);
    bottom = std::min<long>(bottom, height);
    for (long row = top; row < bottom; ++row)
        std::memcpy(m_rawData + size_t(row) * m_rowBytes, source + size_t(row) * m_rowBytes, m_rowBytes);
    return noErr;
}

UInt8* CImage::GetRawImage()
{
    if (!m_baseImage)
        return m_rawData;
    UInt8* base = m_baseImage->GetRawImage();
    if (!base)
        return nullptr;
    // The view must lie inside its base.
    const Rect& bb = m_baseImage->GetBounds();
    if (m_bounds.top < 0 || m_bounds.left < 0 || m_bounds.bottom > bb.bottom - bb.top ||
        m_bounds.right > bb.right - bb.left || m_baseImage->GetRawBPP() != m_bitsPerSample ||
        m_baseImage->GetRawSPP() != m_samplesPerPixel)
        return nullptr;
    // A view owns no pixels and points into its base. At top 10 and left 20, with 3 samples of 8
    // bits and 3000 bytes a row, the offset is 30000 + 60.
    return base + size_t(m_bounds.top) * m_baseImage->GetRowBytes() +
           size_t(m_bounds.left) * m_samplesPerPixel * m_bitsPerSample / 8;
}

UInt32 CImage::GetRowBytes() const
{
    const CImage* image = this;
    // A view's rows are as far apart as those of the image at the end of its base chain. The limit
    // of 64 steps keeps a circular chain from looping forever.
    for (int depth = 0; image->m_baseImage && depth < 64; ++depth)
        image = image->m_baseImage;
    return image->m_rowBytes;
}

UInt32 CImage::GetRawDataSize(unsigned long width, unsigned long height) const
{
    // Zero stands for the full height or the stored row length. A width of 100 with 3 samples of
    // 16 bits gives 600 bytes a row.
    const UInt32 rows = height ? UInt32(height) : UInt32(std::max<SInt32>(0, GetHeight()));
    const UInt32 rowBytes = width ? UInt32(width) * m_samplesPerPixel * m_bitsPerSample / 8 : m_rowBytes;
    return rows * rowBytes;
}

UInt32 CImage::GetRawData(unsigned char* dest, unsigned long x, unsigned long y, unsigned long width,
                          unsigned long height)
{
    const unsigned long imageWidth = std::max<SInt32>(0, GetWidth());
    const unsigned long imageHeight = std::max<SInt32>(0, GetHeight());
    if (width == 0)
        width = imageWidth;
    if (height == 0)
        height = imageHeight;
    if (!dest || width == 0 || height == 0)
        return 0;
    LoadRawImage();
    const UInt8* raw = GetRawImage();
    // This test also keeps the unsigned subtractions below from wrapping around.
    if (!raw || x >= imageWidth || y >= imageHeight)
        return 0;
    // The destination keeps the caller's packing; only the part inside the image is copied.
    const size_t pixelBytes = size_t(m_samplesPerPixel) * m_bitsPerSample / 8;
    const size_t destRow = size_t(width) * pixelBytes;
    // Asking for 100 pixels at x 950 of a 1000-pixel row copies 50; destination rows stay 100
    // pixels apart and the remainder is not written.
    const size_t copyRow = size_t(std::min(width, imageWidth - x)) * pixelBytes;
    const unsigned long rows = std::min(height, imageHeight - y);
    const size_t rowBytes = GetRowBytes();
    for (unsigned long r = 0; r < rows; ++r)
        std::memcpy(dest + r * destRow, raw + (y + r) * rowBytes + x * pixelBytes, copyRow);
    return UInt32(rows);
}

OSErr CImage::Purge()
{
    if (!m_rawData)
        return noErr;
    const long size = long(m_rowBytes) * std::max<SInt32>(0, GetHeight());
    // The data stays in memory until the file holds it.
    if (!SetImageData(m_cacheFile, kRawImageData, m_rawData, size))
        return ioErr;
    m_purged = 1;
    kDisposePtr(reinterpret_cast<char*>(m_rawData));
    m_rawData = nullptr;
    return noErr;
}

OSErr CImage::LoadRawImage()
{
    // A view reads its base's pixels, so the base has to be in memory first.
    if (m_baseImage && m_baseImage->IsPurged())
        m_baseImage->LoadRawImage();
    if (!m_purged)
        return noErr;
    // If the pixels can be reached already, reading the file is unnecessary and only the flag is
    // cleared.
    if (GetRawImage()) {
        m_purged = 0;
        return noErr;
    }
    const long size = long(m_rowBytes) * std::max<SInt32>(0, GetHeight());
    UInt8* data = size > 0 ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size))) : nullptr;
    if (!data)
        return memFullErr;  // still purged: the file keeps the data
    // The expected size goes in as the capacity and must come back unchanged, so a missing or
    // shorter file is an error and the image stays purged.
    long read = size;
    if (!GetImageData(m_cacheFile, kRawImageData, data, read) || read != size) {
        kDisposePtr(reinterpret_cast<char*>(data));
        return ioErr;
    }
    m_rawData = data;
    m_purged = 0;
    return noErr;
}
