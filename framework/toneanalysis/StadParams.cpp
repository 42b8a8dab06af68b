/*
 * Reads the tone analysis parameters out of a parameter file and picks the thresholds that suit
 * the image resolution. SeekImageProcessingSubParameterBlock walks from file header to module
 * directory to product entry and returns a block known to lie inside the file. LoadParameterOfSTAD
 * checks the block's form and copies its fields from fixed offsets into the parameter structure
 * and some shared algorithm settings. SelectParameterOfSTAD must run after it, since it chooses
 * among the criteria sets the load has filled.
 */
#include "framework/toneanalysis/StadParams.h"

#include <cstring>

#include "framework/toneanalysis/StadStorage.h"

namespace stad {

namespace {

constexpr UInt32 kHeaderBytes = 32;
constexpr UInt32 kDirectoryEntryBytes = 16;
constexpr UInt32 kProductEntryBytes = 32;
constexpr UInt32 kShortForm = 768;
constexpr UInt32 kLongForm = 1024;

const UInt8* Bytes(const void* p) { return static_cast<const UInt8*>(p); }

UInt32 Dword(const UInt8* at)
{
    UInt32 v;
    std::memcpy(&v, at, 4);
    return ConvertIntelDWORDtoDWORD(v);
}

UInt16 Word(const UInt8* at)
{
    UInt16 v;
    std::memcpy(&v, at, 2);
    return ConvertIntelWORDtoWORD(v);
}

SInt32 Long(const UInt8* at) { return SInt32(Dword(at)); }

// A ratio in single precision; false for a zero denominator.
bool SingleRatio(const UInt8* at, float* out)
{
    // Both halves are signed and are converted to float before dividing, so 1 over 4 gives 0.25
    // and not 0.
    SInt32 den = Long(at + 4);
    if (den == 0)
        return false;
    *out = float(Long(at)) / float(den);
    return true;
}

} // namespace

// Rebuilds the value from its bytes in memory, lowest first. That changes nothing on a
// little-endian machine and swaps on a big-endian one, so callers need no platform test.
UInt32 ConvertIntelDWORDtoDWORD(UInt32 value)
{
    UInt8 b[4];
    std::memcpy(b, &value, 4);
    return UInt32(b[0]) | (UInt32(b[1]) << 8) | (UInt32(b[2]) << 16) | (UInt32(b[3]) << 24);
}

UInt16 ConvertIntelWORDtoWORD(UInt16 value)
{
    UInt8 b[2];
    std::memcpy(b, &value, 2);
    return UInt16(b[0] | (b[1] << 8));
}

// The three outputs are written only on success. The block offset is returned relative to the
// file, and the entry offset points 16 bytes into the product entry, where callers read the time
// stamp.
UInt8 SeekImageProcessingSubParameterBlock(UInt32 moduleId, const char* productId,
                                           UInt16 devTypeOption, UInt32 fileSize,
                                           const void* file, UInt32* entryOffset,
                                           UInt32* blockSize, UInt32* blockOffset)
{
    const UInt8* base = Bytes(file);
    if (!base || fileSize < kHeaderBytes)
        return base ? kStadFileSize : kStadBadHeader;
    if (std::memcmp(base, "LVIPPDEF", 8) != 0 || Dword(base + 8) != 0x00010000)
        return kStadBadHeader;
    if (Dword(base + 12) != fileSize)
        return kStadFileSize;

    // Directory: the first entry with the module id decides; entries past the file end it.
    UInt32 moduleCount = Dword(base + 16);
    const UInt8* entry = nullptr;
    for (UInt32 i = 0; i < moduleCount; ++i) {
        // Computed in 64 bits because the count comes from the file, and a large index times 16
        // could wrap to a small offset.
        UInt64 at = kHeaderBytes + UInt64(i) * kDirectoryEntryBytes;
        if (at + kDirectoryEntryBytes > fileSize)
            break;
        if (Dword(base + at) == moduleId) {
            entry = base + at;
            break;
        }
    }
    if (!entry)
        return kStadNoModule;
    if (Word(entry + 4) != 0)
        return kStadModuleBlock;
    UInt32 moduleSize = Dword(entry + 8);
    UInt32 moduleOffset = Dword(entry + 12);
    if (UInt64(moduleOffset) + kHeaderBytes > fileSize)
        return kStadModuleBlock;
    const UInt8* module = base + moduleOffset;
    // The module header repeats the id and size of its directory entry, and both copies must
    // agree.
    if (std::memcmp(module, "IPPB    ", 8) != 0 || Dword(module + 8) != moduleId ||
        Dword(module + 12) != moduleSize)
        return kStadModuleBlock;

    // Product entries: only those inside both the module block and the file are looked at.
    UInt64 moduleEnd = UInt64(moduleOffset) + moduleSize;
    if (moduleEnd > fileSize)
        moduleEnd = fileSize;
    UInt32 productCount = Dword(module + 16);
    for (UInt32 i = 0; i < productCount; ++i) {
        // Product entries follow the 32-byte module header, 32 bytes each: for a module at 4096,
        // entry 2 is at 4096 + 32 + 64 = 4192.
        UInt64 at = UInt64(moduleOffset) + kHeaderBytes + UInt64(i) * kProductEntryBytes;
        if (at + kProductEntryBytes > moduleEnd)
            break;
        const UInt8* product = base + at;
        // All 16 bytes count, so the caller's id must supply 16 bytes padded just as in the file.
        // A product may have several entries, one for each device type, and the search passes over
        // the others.
        if (std::memcmp(product, productId, 16) != 0 || Word(product + 22) != devTypeOption)
            continue;
        if (Word(product + 20) != 0)
            return kStadProductBlock;
        UInt32 size = Dword(product + 24);
        // The stored offset counts from the module's start and is made relative to the file here.
        UInt64 offset = UInt64(Dword(product + 28)) + moduleOffset;
        if (offset + size > fileSize)
            return kStadProductSize;
        *entryOffset = UInt32(at + 16);
        *blockSize = size;
        *blockOffset = UInt32(offset);
        return kStadNoError;
    }
    return kStadNoProduct;
}

UInt8 ConfigParameterForSecondBaseGamma(UInt8 code, UInt8* codeOut, UInt8* switchOut,
                                        UInt8* selectOut)
{
    *codeOut = code;
    *switchOut = 0x33;
    *selectOut = 0;
    // These three codes are switch levels themselves and leave the document select at 0.
    if (code == 0x11 || code == 0x22 || code == 0x33) {
        *switchOut = code;
        return kStadNoError;
    }
    UInt8 high = code & 0xF0;
    // Other codes pack two values: the high half picks the switch level and the low half the
    // document select. Code 0x92 gives switch 0x11 and select 2. An unknown high half keeps the
    // defaults 0x33 and 0 and returns an error.
    UInt8 low = code & 0x0F;
    if (high != 0x80 && high != 0x90 && high != 0xA0)
        return kStadUndetermined;
    *switchOut = high == 0x80 ? 0x33 : high == 0x90 ? 0x11 : 0x22;
    if (low > 3)
        return kStadUndetermined;
    *selectOut = low;
    return kStadNoError;
}

UInt8 LoadParameterOfSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info,
                          tagSTAD_PARAMS* params, UInt32* timeStamp, UInt32 fileSize,
                          const void* file)
{
    // ParamForm records how far the load came: 14 until a block is found, 15 for a block of the
    // wrong form, then 768 or 769 for the short or long form.
    params->ParamForm = 14;
    UInt32 entryOffset = 0, size = 0, offset = 0;
    UInt8 err = SeekImageProcessingSubParameterBlock(kModuleToneAnalysis, productId,
                                                     info->DevTypeOption, fileSize, file,
                                                     &entryOffset, &size, &offset);
    if (err)
        return err;
    const UInt8* block = Bytes(file) + offset;
    if (Dword(block) != 3 || (size != kShortForm && size != kLongForm)) {
        params->ParamForm = 15;
        return kStadProductBlock;
    }
    params->ParamForm = size == kShortForm ? 768 : 769;

    // The order must match the file: eight numerator and denominator pairs of 8 bytes each, from
    // byte 8 up to the class codes at byte 72.
    float* ratios[8] = {&params->paraSTAD_LogClip,     &params->paraSTAD_PureText_ALL,
                        &params->paraSTAD_Text_ALL,    &params->paraSTAD_Photo_ALL,
                        &params->paraSTAD_Photo_ONE,   &params->paraSTAD_PurePhoto_ALL,
                        &params->fPhotoParameterF1,    &params->fTextParameterF1};
    for (int i = 0; i < 8; ++i)
        if (!SingleRatio(block + 8 + 8 * i, ratios[i]))
            return kStadProductBlock;

    for (int i = 0; i < 4; ++i) {
        err = ConfigParameterForSecondBaseGamma(block[72 + i], &params->SecondBaseGammaCode[i],
                                                &params->SecondBaseGammaSwitch[i],
                                                &params->SecondBaseGammaSelect[i]);
        if (err)
            return err;
    }
    // The block holds codes for only four classes, so this one gets a fixed switch level and
    // select.
    params->SecondBaseGammaCode[kClassCMM] = 0x33;
    params->SecondBaseGammaSwitch[kClassCMM] = 0x33;
    params->SecondBaseGammaSelect[kClassCMM] = 0;

    for (int i = 0; i < 15; ++i)
        params->Ver10Parameter[i] = Dword(block + 76 + 4 * i);
    for (int i = 0; i < 4; ++i)
        params->GammaAlgorithm[i] = block[140 + i];
    // There is no separate byte for this class; it shares the fourth one.
    params->GammaAlgorithm[kClassCMM] = block[143];
    GammaAlgorithmPhoto = params->GammaAlgorithm[kClassPhoto];
    GammaAlgorithmText = params->GammaAlgorithm[kClassText];
    GammaAlgorithmOther = params->GammaAlgorithm[kClassIllustration];
    GammaAlgorithmThru = params->GammaAlgorithm[kClassThrough];
    GammaAlgorithmCMM = params->GammaAlgorithm[kClassCMM];

    // Checked before the division; a zero denominator rejects the block, as it does for the eight
    // ratios above.
    SInt32 d1Den = Long(block + 148);
    if (d1Den == 0)
        return kStadProductBlock;
    params->fPhotoParameterD1 = double(Long(block + 144)) / double(d1Den);
    for (int i = 0; i < 28; ++i) {
        params->PhotoVer11Parameter[i] = Dword(block + 160 + 4 * i);
        params->IllustrationVer11Parameter[i] = Dword(block + 272 + 4 * i);
    }
    for (int i = 0; i < 22; ++i) {
        params->ThroughVer11Parameter[i] = Dword(block + 432 + 4 * i);
        params->CMMVer11Parameter[i] = Dword(block + 528 + 4 * i);
    }

    if (size == kShortForm) {
        params->NumberOfCriteria = 1;
        params->CriteriaLogClip = params->paraSTAD_LogClip;
        // Byte 12 is the denominator of the log clip ratio, the first pair read above.
        params->Para_FracBase = Dword(block + 12);
        // The short form carries no criteria sets, so one is built from the block's own ratios for
        // resolutions 50 to 9600. Selection then works the same way for both forms.
        tagSTAD_CRITERIA& set = params->Criteria[0];
        set.ResolutionMin = 50;
        set.ResolutionMax = 9600;
        set.PureText_ALL = params->paraSTAD_PureText_ALL;
        set.Text_ALL = params->paraSTAD_Text_ALL;
        set.Photo_ALL = params->paraSTAD_Photo_ALL;
        set.Photo_ONE = params->paraSTAD_Photo_ONE;
        set.PurePhoto_ALL = params->paraSTAD_PurePhoto_ALL;
    } else {
        UInt16 version = Word(block + 688);
        UInt16 count = Word(block + 690);
        UInt32 fracBase = Dword(block + 704);
        // The count is limited before the loop because it indexes the fixed Criteria array, and
        // fracBase must not be zero because every threshold is divided by it.
        if (version != 1 || count < 1 || count > kMaxCriteria || fracBase == 0)
            return kStadProductBlock;
        params->NumberOfCriteria = count;
        params->Para_FracBase = fracBase;
        params->CriteriaLogClip = float(double(Long(block + 708)) / double(fracBase));
        for (int n = 0; n < count; ++n) {
            // Sets start at byte 720 and are 32 bytes apart, so set 2 is at 784. Each uses 28
            // bytes: two resolution limits and five thresholds.
            const UInt8* at = block + 720 + 32 * n;
            tagSTAD_CRITERIA& set = params->Criteria[n];
            set.ResolutionMin = Long(at);
            set.ResolutionMax = Long(at + 4);
            float* thresholds[5] = {&set.PureText_ALL, &set.Text_ALL, &set.Photo_ALL,
                                    &set.Photo_ONE, &set.PurePhoto_ALL};
            // Thresholds are whole numbers over the common base: 1500 with a base of 10000 becomes
            // 0.15.
            for (int t = 0; t < 5; ++t)
                *thresholds[t] = float(Long(at + 8 + 4 * t)) / float(fracBase);
        }
    }
    *timeStamp = Dword(Bytes(file) + entryOffset);
    return kStadNoError;
}

UInt8 SelectParameterOfSTAD(const tagSTAD_IMAGE_INFO* info, tagSTAD_PARAMS* params, int* count,
                            int* selected)
{
    // The log clip is common to all sets, so it is taken over even when no set matches.
    params->paraSTAD_LogClip = params->CriteriaLogClip;
    *count = params->NumberOfCriteria;
    *selected = -1;
    SInt32 resolution = SInt32(info->XResolution);
    for (int n = 0; n < params->NumberOfCriteria && n < kMaxCriteria; ++n) {
        const tagSTAD_CRITERIA& set = params->Criteria[n];
        // Both limits are inclusive and the first matching set wins, so the order of overlapping
        // sets matters. With no match the thresholds stay as they were and selected remains -1.
        if (set.ResolutionMin <= resolution && set.ResolutionMax >= resolution) {
            params->paraSTAD_PureText_ALL = set.PureText_ALL;
            params->paraSTAD_Text_ALL = set.Text_ALL;
            params->paraSTAD_Photo_ALL = set.Photo_ALL;
            params->paraSTAD_Photo_ONE = set.Photo_ONE;
            params->paraSTAD_PurePhoto_ALL = set.PurePhoto_ALL;
            *selected = n;
            return kStadNoError;
        }
    }
    return kStadNoCriteria;
}

} // namespace stad
