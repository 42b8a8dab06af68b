/*
 * Classifies an image from its tone and edge heaps and builds one or three gamma tables to suit.
 * Both entry points load parameters and buffers through PrepareCall, let
 * AdaptiveImageOptimize_DocType fill the heaps and settle a type, and free the buffers at the end;
 * AdaptiveGammaGenerate also loads the second base gamma and runs AdaptiveImageOptimize_Gamma
 * before that. The steps pass much of their data through globals such as IPPforSTAD, the heap
 * pointers, BaseGammaSize and SecondBaseGammaSelected. Their order is therefore fixed, and two
 * calls running in parallel would overwrite each other's state.
 */
#include "framework/toneanalysis/AdaptiveGamma.h"

#include <cmath>

#include "framework/engine/MemoryBlocks.h"
#include "framework/toneanalysis/DocumentRecognize.h"
#include "framework/toneanalysis/HeapCount.h"
#include "framework/toneanalysis/SecondBaseGamma.h"
#include "framework/toneanalysis/StadParams.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneAlgorithms.h"

namespace stad {

namespace {

// Bit depths accepted for both sides of a gamma table: the input depth sets the number of entries,
// the output depth the size of each.
bool IsGammaBits(UInt16 bits) { return bits == 8 || bits == 12 || bits == 14 || bits == 16; }

// The set must agree with RequestedType. A value accepted here without a case there would give
// type 0 although no recognition had run.
bool IsRequest(UInt8 r) { return r <= 4 || r == 8 || r == 12; }

// The slot receives the new block or null, and the result says which. The byte size is cast to
// SInt32, so count times the element size has to stay below 2^31.
template <typename T>
bool Allocate(T** slot, UInt32 count)
{
    *slot = reinterpret_cast<T*>(kNewPtr(SInt32(count * sizeof(T))));
    return *slot != nullptr;
}

template <typename T>
void Release(T** slot)
{
    // Null slots are skipped and freed ones emptied, so releasing the same slot twice does nothing
    // the second time.
    if (*slot)
        kDisposePtr(reinterpret_cast<char*>(*slot));
    *slot = nullptr;
}

void AllocateWorkBuffers(UInt8* err)
{
    *err = allocate_ImageProcessingBufferStrage(
        nullptr, &pBaseGammaBuffer, &HeapDensityR, &HeapDensityG, &HeapDensityB, &HeapDensityM,
        &HeapDensityW, &HeapDensityR2, &HeapDensityG2, &HeapDensityB2, &HeapDensityM2,
        &HeapDensityW2, &LogHeap, &HeapEdgeRx, &HeapEdgeGx, &HeapEdgeBx, &HeapEdgeRy,
        &HeapEdgeGy, &HeapEdgeBy, &HeapEdgeMx, &HeapEdgeMy);
    // BaseGamma is a second name for the same block, not a block of its own. ReleaseWorkBuffers
    // frees it once, through pBaseGammaBuffer, and clears both names.
    BaseGamma = pBaseGammaBuffer;
}

void ReleaseWorkBuffers()
{
    // Null pointers are skipped by the callee, so this also works when some buffers are absent.
    release_ImageProcessingBufferStrage(
        pBaseGammaBuffer, HeapDensityR, HeapDensityG, HeapDensityB, HeapDensityM, HeapDensityW,
        HeapDensityR2, HeapDensityG2, HeapDensityB2, HeapDensityM2, HeapDensityW2, LogHeap,
        HeapEdgeRx, HeapEdgeGx, HeapEdgeBx, HeapEdgeRy, HeapEdgeGy, HeapEdgeBy, HeapEdgeMx,
        HeapEdgeMy);
    // The release function gets the pointers by value and cannot empty them. Without these
    // assignments the globals would keep pointing at freed blocks after the call.
    pBaseGammaBuffer = BaseGamma = nullptr;
    HeapDensityR = HeapDensityG = HeapDensityB = HeapDensityM = HeapDensityW = nullptr;
    HeapDensityR2 = HeapDensityG2 = HeapDensityB2 = HeapDensityM2 = HeapDensityW2 = nullptr;
    LogHeap = nullptr;
    HeapEdgeRx = HeapEdgeGx = HeapEdgeBx = HeapEdgeRy = HeapEdgeGy = HeapEdgeBy = nullptr;
    HeapEdgeMx = HeapEdgeMy = nullptr;
    // The size has to go back to 0 together with the block, because AdaptiveGammaGenerate reads 0
    // as "no base gamma present".
    BaseGammaSize = 0;
}

// Steps 1 to 3 of both entry points: parameters, criteria, buffers.
UInt8 PrepareCall(const char* productId, const tagSTAD_IMAGE_INFO* info, UInt32 paramSize,
                  const void* paramData)
{
    // A nonzero result from here means that no work buffers are held: either allocation was not
    // reached or it undid itself. The callers rely on this and return without ReleaseWorkBuffers.
    UInt32 timeStamp = 0;
    UInt8 err = LoadParameterOfSTAD(productId, info, &IPPforSTAD, &timeStamp, paramSize,
                                    paramData);
    if (err)
        return err;
    // Both outputs are dropped; only the error code decides whether the call goes on.
    int count = 0, selected = -1;
    err = SelectParameterOfSTAD(info, &IPPforSTAD, &count, &selected);
    if (err)
        return err;
    AllocateWorkBuffers(&err);
    return err;
}

// The document type a request forces, or 0 for recognition.
UInt16 RequestedType(UInt8 request)
{
    // Requests 3 and 4 share one type. They differ only in the photo algorithm that
    // AdaptiveImageOptimize_DocType sets for them.
    switch (request) {
    case 1: return kDocText;
    case 2: return kDocIllustration;
    case 3:
    case 4: return kDocPhoto;
    case 8: return kDocThrough;
    case 12: return kDocColorManaged;
    default: return 0;
    }
}

} // namespace

UInt8 allocate_ImageProcessingBufferStrage(
    const tagSTAD_IMAGE_INFO*, void** baseGamma, UInt32** densityR, UInt32** densityG,
    UInt32** densityB, UInt32** densityM, UInt32** densityW, UInt32** densityR2,
    UInt32** densityG2, UInt32** densityB2, UInt32** densityM2, UInt32** densityW2,
    double** logHeap, UInt32** edgeRx, UInt32** edgeGx, UInt32** edgeBx, UInt32** edgeRy,
    UInt32** edgeGy, UInt32** edgeBy, UInt32** edgeMx, UInt32** edgeMy)
{
    // The slots are grouped by element count: the density and edge heaps have kHeapBins entries,
    // the wide ones kWideHeapBins.
    UInt32** density[5] = {densityR, densityG, densityB, densityM, densityW};
    UInt32** wide[5] = {densityR2, densityG2, densityB2, densityM2, densityW2};
    UInt32** edges[8] = {edgeRx, edgeGx, edgeBx, edgeRy, edgeGy, edgeBy, edgeMx, edgeMy};
    // Serves after a failure in any group, since Release passes over slots that are still null. It
    // leaves each slot empty and BaseGammaSize at 0.
    auto undo = [&]() {
        char** base = reinterpret_cast<char**>(baseGamma);
        Release(base);
        for (UInt32** p : density)
            Release(p);
        Release(logHeap);
        for (UInt32** p : wide)
            Release(p);
        for (UInt32** p : edges)
            Release(p);
        BaseGammaSize = 0;
        return kStadNoMemory;
    };
    // Every slot starts empty, so a failed group releases only what this call allocated.
    *baseGamma = nullptr;
    *logHeap = nullptr;
    for (UInt32** p : density)
        *p = nullptr;
    for (UInt32** p : wide)
        *p = nullptr;
    for (UInt32** p : edges)
        *p = nullptr;

    *baseGamma = kNewPtr(SInt32(kBaseGammaBytes));
    if (!*baseGamma)
        return undo();
    BaseGammaSize = kBaseGammaBytes;

    // Allocate stands to the left of && so that it runs even when ok is already false. The group
    // is attempted as a whole and checked once after its loop.
    bool ok = true;
    for (UInt32** p : density)
        ok = Allocate(p, kHeapBins) && ok;
    ok = Allocate(logHeap, kHeapBins) && ok;
    if (!ok)
        return undo();
    for (UInt32** p : wide)
        ok = Allocate(p, kWideHeapBins) && ok;
    if (!ok)
        return undo();
    for (UInt32** p : edges)
        ok = Allocate(p, kHeapBins) && ok;
    if (!ok)
        return undo();
    return kStadNoError;
}

UInt8 release_ImageProcessingBufferStrage(
    void* baseGamma, UInt32* densityR, UInt32* densityG, UInt32* densityB, UInt32* densityM,
    UInt32* densityW, UInt32* densityR2, UInt32* densityG2, UInt32* densityB2,
    UInt32* densityM2, UInt32* densityW2, double* logHeap, UInt32* edgeRx, UInt32* edgeGx,
    UInt32* edgeBx, UInt32* edgeRy, UInt32* edgeGy, UInt32* edgeBy, UInt32* edgeMx,
    UInt32* edgeMy)
{
    // The array holds copies, so the caller's own pointers keep their old values and must be
    // cleared there, as ReleaseWorkBuffers does.
    void* all[] = {baseGamma, densityR,  densityG,  densityB, densityM, densityW, densityR2,
                   densityG2, densityB2, densityM2, densityW2, logHeap, edgeRx,  edgeGx,
                   edgeBx,    edgeRy,    edgeGy,    edgeBy,   edgeMx,   edgeMy};
    for (void* p : all)
        if (p)
            kDisposePtr(static_cast<char*>(p));
    return kStadNoError;
}

UInt8 AdaptiveGammaParamCheck1(const UInt8* request, const char*, const tagSTAD_IMAGE_INFO* info,
                               UInt16* colors, UInt16* bits, UInt16* byteOrder)
{
    // The checks stop at the first failure, so their order decides which code the caller sees.
    // Outputs not yet reached keep the values the caller preset.
    if (!IsSourceKind(info->DevTypeOption))
        return kStadBadSourceKind;
    if (info->Colors != 1 && info->Colors != 3) {
        *colors = 15;
        return kStadBadColors;
    }
    *colors = info->Colors;
    // A rejected depth still stores a usable 8 here, while rejected colors and byte order store
    // 15.
    if (info->BitsPerSample != 8 && info->BitsPerSample != 16) {
        *bits = 8;
        return kStadBadBits;
    }
    *bits = info->BitsPerSample;
    // The byte order is checked for 8-bit images too, although only the 16-bit counting paths use
    // it.
    if (info->ByteOrder != 1 && info->ByteOrder != 2) {
        *byteOrder = 15;
        return kStadBadByteOrder;
    }
    *byteOrder = info->ByteOrder;
    if (info->ColorOrder < 1 || info->ColorOrder > 6)
        return kStadBadColorOrder;
    if (info->Width < 50 || info->Width > 10200)
        return kStadBadWidth;
    // A row may carry up to three bytes of padding: width 101 with 3 colors at 8 bits packs to 303
    // bytes, so RowBytes of 303 to 306 pass. Testing for less than packed first keeps the
    // subtraction from wrapping.
    UInt64 packed = UInt64(info->Width) * info->Colors * info->BitsPerSample / 8;
    if (info->RowBytes < packed || info->RowBytes - packed > 3)
        return kStadBadRowBytes;
    if (info->Height < 50 || info->Height > 16800)
        return kStadBadHeight;
    if (info->XResolution < 50 || info->XResolution > 9600)
        return kStadBadXResolution;
    if (info->YResolution < 50 || info->YResolution > 9600)
        return kStadBadYResolution;
    if (info->AreaLeft >= info->Width)
        return kStadBadAreaLeft;
    if (info->AreaTop >= info->Height)
        return kStadBadAreaTop;
    if (info->AreaWidth < 50 || info->AreaWidth > 10200 || info->AreaWidth > info->Width)
        return kStadBadAreaWidth;
    if (info->AreaHeight < 50 || info->AreaHeight > 16800 || info->AreaHeight > info->Height)
        return kStadBadAreaHeight;
    // Each value can be in range while the sum is not: Width 1000 with AreaLeft 980 and AreaWidth
    // 50 passes the checks above but ends at 1030. The 64-bit sums cannot wrap.
    if (UInt64(info->AreaLeft) + info->AreaWidth > info->Width ||
        UInt64(info->AreaTop) + info->AreaHeight > info->Height)
        return kStadAreaOutside;
    if (!IsRequest(*request))
        return kStadBadRequest;
    if (!IsGammaBits(info->GammaInputBits))
        return kStadBadInputBits;
    if (!IsGammaBits(info->GammaOutputBits))
        return kStadBadOutputBits;
    return kStadNoError;
}

UInt8 AdaptiveGammaParamCheck2(const tagSTAD_IMAGE_INFO* info)
{
    // Only stores the table geometry in globals, with no checks, so the record's depths and colors
    // must have been tested before. AdaptiveImageOptimize_Gamma reads the results directly
    // afterwards.
    RequestedGammaInputBits = info->GammaInputBits;
    RequestedGammaOutputBits = info->GammaOutputBits;
    RequestedGammaColors = info->Colors;
    // Depths of 12, 14 and 16 all use two-byte entries with the range 65535; only 8 uses single
    // bytes with 255.
    bool wide = info->GammaOutputBits > 8;
    GenerateGammaUnitSize = wide ? 2 : 1;
    GenerateGammaUnitRange = wide ? 65535 : 255;
    // One entry per input code: 12 input bits give 4096 entries.
    GenerateGammaTableSize = UInt32(TruncToInt32(std::pow(2.0, double(info->GammaInputBits))));
    GenerateNumberOfGammaTable = info->Colors;
    return kStadNoError;
}

UInt8 AdaptiveImageOptimize_DocType(const UInt8* request, const char* productId,
                                    const tagSTAD_IMAGE_INFO* info, const void* image,
                                    UInt16* docType, UInt16* colors)
{
    // Presets for the case that the check stops before it reaches these fields.
    UInt16 bits = 8, byteOrder = 15;
    *colors = 15;
    UInt8 err = AdaptiveGammaParamCheck1(request, productId, info, colors, &bits, &byteOrder);
    if (err) {
        *docType = kDocUndetermined;
        // Clears the choice left by an earlier call, so that a rejected record does not inherit
        // it.
        SecondBaseGammaSelected = 0;
        return err;
    }

    // Counting also runs when the request forces a type, because the gamma step works from heaps
    // too. The 8-bit paths expand their 256 bins into the wide heaps here; the 16-bit paths have
    // no such step.
    if (*colors == 1) {
        if (bits == 8) {
            AdaptiveGammaCountHeap_MONO_8bit(info, image);
            ExpandHeap256_to_65536(HeapDensityM, HeapDensityM2);
        } else if (byteOrder == 1) {
            AdaptiveGammaCountHeap_MONO_Upper16bit(info, image);
        } else {
            AdaptiveGammaCountHeap_MONO_Lower16bit(info, image);
        }
    } else if (bits == 8) {
        AdaptiveGammaCountHeap_RGB_24bit(info, image);
        ExpandHeap256_to_65536(HeapDensityR, HeapDensityR2);
        ExpandHeap256_to_65536(HeapDensityG, HeapDensityG2);
        ExpandHeap256_to_65536(HeapDensityB, HeapDensityB2);
    } else if (byteOrder == 1) {
        AdaptiveGammaCountHeap_RGB_Upper48bit(info, image);
    } else {
        AdaptiveGammaCountHeap_RGB_Lower48bit(info, image);
    }

    // Type 0 stands until recognition replaces it, which happens for request 0 only.
    UInt16 type = RequestedType(*request);
    if (*request == 3)
        GammaAlgorithmPhoto = 1;
    else if (*request == 4)
        GammaAlgorithmPhoto = 2;
    if (*request == 0) {
        // Recognition reports an unclear result through type and not through err; the class
        // selection below then sets the error.
        err = *colors == 1 ? AdaptiveGammaDocumentRecognize_MONO(info, &type)
                           : AdaptiveGammaDocumentRecognize_RGB(info, &type);
    }
    *docType = type;

    // Through and color-managed are compared as whole values. Text, illustration and photo are
    // matched on the top four bits, so their variants in the lower twelve bits select the same
    // entry.
    const UInt8* select = IPPforSTAD.SecondBaseGammaSelect;
    if (type == kDocThrough)
        SecondBaseGammaSelected = select[kClassThrough];
    else if (type == kDocColorManaged)
        SecondBaseGammaSelected = select[kClassCMM];
    else if ((type & 0xF000) == kDocText)
        SecondBaseGammaSelected = select[kClassText];
    else if ((type & 0xF000) == kDocIllustration)
        SecondBaseGammaSelected = select[kClassIllustration];
    else if ((type & 0xF000) == kDocPhoto)
        SecondBaseGammaSelected = select[kClassPhoto];
    else {
        // A type that fits no class uses selection 0 and is reported as an error, but the type
        // itself has already been stored for the caller.
        SecondBaseGammaSelected = 0;
        err = kStadUndetermined;
    }
    return err;
}

UInt8 AdaptiveImageOptimize_Gamma(UInt16 docType, UInt16 colors, const char*,
                                  const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                                  void* gammaOut)
{
    // A record whose geometry fields were rejected gets no tables: nothing may be written
    // beyond what the allowed geometry of the caller's buffer holds.
    if ((info->Colors != 1 && info->Colors != 3) || !IsGammaBits(info->GammaInputBits) ||
        !IsGammaBits(info->GammaOutputBits)) {
        // Zero sizes tell the caller that gammaOut was not written. The code is still
        // kStadNoError; AdaptiveGammaGenerate returns the earlier step's error ahead of it.
        gammaInfo->UnitSize = gammaInfo->TableSize = gammaInfo->NumberOfTables = 0;
        return kStadNoError;
    }
    AdaptiveGammaParamCheck2(info);
    gammaInfo->UnitSize = GenerateGammaUnitSize;
    gammaInfo->TableSize = GenerateGammaTableSize;
    gammaInfo->NumberOfTables = GenerateNumberOfGammaTable;
    UInt8* out = static_cast<UInt8*>(gammaOut);
    // With 12 input bits and two-byte entries a table takes 8192 bytes, so green starts at 8192
    // and blue at 16384, and the caller's buffer must hold 24576. With one color all three
    // pointers share the single table.
    size_t tableBytes = size_t(GenerateGammaUnitSize) * GenerateGammaTableSize;
    bool three = GenerateNumberOfGammaTable == 3;
    pvAdaptiveGammaR = out;
    pvAdaptiveGammaG = three ? out + tableBytes : out;
    pvAdaptiveGammaB = three ? out + 2 * tableBytes : out;

    const ToneAlgorithmSet& algorithms = ToneAlgorithms();
    HeapUpdate update = colors == 1 ? algorithms.updateMono : algorithms.updateRgb;
    const UInt8* level = IPPforSTAD.SecondBaseGammaSwitch;
    UInt16 klass = DocumentClass(docType);
    ToneAlgorithm algorithm = nullptr;
    // Switch level used when a class sets none of its own, as with color-managed documents.
    UInt8 switchLevel = 0x33;
    bool ver10 = false;
    // For these four classes a selector of 1 takes the ver10 algorithm and any other value the
    // ver11 one. The flag also decides which heap is read and how the status is marked.
    switch (klass) {
    case kDocPhoto:
        ver10 = GammaAlgorithmPhoto == 1;
        algorithm = ver10 ? algorithms.photo10 : algorithms.photo11;
        switchLevel = level[kClassPhoto];
        break;
    case kDocIllustration:
        ver10 = GammaAlgorithmOther == 1;
        algorithm = ver10 ? algorithms.illustration10 : algorithms.illustration11;
        switchLevel = level[kClassIllustration];
        break;
    case kDocThrough:
        ver10 = GammaAlgorithmThru == 1;
        algorithm = ver10 ? algorithms.through10 : algorithms.through11;
        switchLevel = level[kClassThrough];
        break;
    case kDocColorManaged:
        ver10 = GammaAlgorithmCMM == 1;
        algorithm = ver10 ? algorithms.through10 : algorithms.cmm11;
        break;
    default:
        break;
    }

    UInt8 result = kStadNoError;
    if (algorithm && update) {
        // Keep update ahead of the lines below: the heap and sample count are taken from globals
        // after it has run.
        update(switchLevel);
        const UInt32* heap = ver10 ? HeapDensityW : HeapDensityW2;
        UInt32 samples = ver10 ? SampleOfDensityW : SampleOfDensityW2;
        UInt16 r = algorithm(heap, samples, switchLevel, info, gammaInfo, pvAdaptiveGammaR,
                             pvAdaptiveGammaG, pvAdaptiveGammaB);
        // Keeps the class in the top four bits, clears bits 8 to 11 and takes the low byte from
        // the algorithm. Status 0x3280 with result 0x0041 gives 0x3041, and 0x3141 once the ver11
        // mark 0x0100 is added.
        UInt16 s = UInt16(((gammaInfo->DocTypeStatus & 0xFF00) | (r & 0x00FF)) & 0xF0FF);
        gammaInfo->DocTypeStatus = ver10 ? s : UInt16(s | 0x0100);
        // Returns ahead of TriplexToneMap because these algorithms were given all three table
        // pointers.
        return kStadNoError;
    }
    if (klass == kDocText && algorithms.text && update) {
        update(0x33);
        UInt16 r = algorithms.text(HeapDensityW, SampleOfDensityW, info, gammaInfo, gammaOut);
        // The text algorithm supplies nine bits, bit 8 included: status 0x1300 with result 0x0122
        // gives 0x1322.
        gammaInfo->DocTypeStatus = UInt16((gammaInfo->DocTypeStatus & 0xFE00) | (r & 0x01FF));
    } else {
        // Undetermined, or a class whose algorithm this build lacks: identity tables.
        MakeThroughToneMap(info, gammaInfo, gammaOut);
        result = kStadUndetermined;
    }
    // Reached by the text and identity paths only. They were handed just the start of the buffer,
    // so the green and blue tables are still to be made.
    if (three)
        TriplexToneMap(GenerateGammaUnitSize, GenerateGammaTableSize, pvAdaptiveGammaR,
                       pvAdaptiveGammaG, pvAdaptiveGammaB);
    return result;
}

UInt8 AdaptiveGammaGenerate(const UInt8* request, const char* productId,
                            const tagSTAD_IMAGE_INFO* info, const void* image,
                            tagSTAD_GAMMA_INFO* gammaInfo, void* gammaOut, UInt32 paramSize,
                            const void* paramData)
{
    if (!request || !productId || !info || !image || !gammaInfo || !gammaOut)
        return kStadNullPointer;
    // If preparation fails, gammaInfo and gammaOut stay untouched.
    UInt8 err = PrepareCall(productId, info, paramSize, paramData);
    if (err)
        return err;
    UInt16 docType = kDocUndetermined, colors = 15;
    // An error here does not end the call. The type is then undetermined, and the gamma step still
    // runs.
    UInt8 first = AdaptiveImageOptimize_DocType(request, productId, info, image, &docType,
                                                &colors);
    gammaInfo->DocTypeStatus = docType;
    // Has to follow the document-type step, which sets SecondBaseGammaSelected, and precede the
    // gamma step.
    UInt8 second = LoadSecondBaseGammaForSTAD(productId, info, paramSize, paramData);
    // A load error alone keeps the type. It is dropped only if BaseGammaSize is 0 as well, which
    // means no base gamma is there to work with.
    UInt16 gammaType = (second != 0 && BaseGammaSize == 0) ? UInt16(kDocUndetermined) : docType;
    UInt8 third = AdaptiveImageOptimize_Gamma(gammaType, colors, productId, info, gammaInfo,
                                              gammaOut);
    ReleaseWorkBuffers();
    // The earliest failing step wins, so a record error hides those that follow from it.
    return first ? first : second ? second : third;
}

UInt8 DocumentTypeRecognize(UInt8 request, const char* productId, const tagSTAD_IMAGE_INFO* info,
                            const void* image, UInt16* docType, UInt32 paramSize,
                            const void* paramData)
{
    if (!productId || !info || !image || !docType)
        return kStadNullPointer;
    UInt8 err = PrepareCall(productId, info, paramSize, paramData);
    if (err)
        return err;
    UInt16 type = kDocUndetermined, colors = 15;
    // The type is stored for the caller even when this step fails, as kDocUndetermined if the
    // record was rejected. After a failed PrepareCall docType is not written.
    err = AdaptiveImageOptimize_DocType(&request, productId, info, image, &type, &colors);
    *docType = type;
    ReleaseWorkBuffers();
    return err;
}

} // namespace stad
