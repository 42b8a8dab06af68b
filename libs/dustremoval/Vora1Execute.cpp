// The entry: parameters, the memory budget, whole or banded runs over the two files.
#include <cstring>

#include "libs/dustremoval/VoraFiles.h"
#include "libs/dustremoval/VoraMemory.h"
#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {

// Runs the detection and correction stages over one band, or over the whole image when it is
// processed in one piece. The infrared lines are scaled into the mask, and the stages after that
// work on the mask and on the shared state: the slide search supplies the shifts, IrMove takes the
// horizontal one, and the threshold and extraction stages take the vertical one. The order is
// therefore fixed. The state is static and the progress counters are global, so two runs must not
// overlap. A stage's nonzero result ends the band, except for the one case handled after
// Calc_Threshold.
unsigned char Band_division(UInt8* visible, const tagVORA1_IMAGE_INFO* visInfo,
                            const UInt8* infrared, const tagVORA1_IMAGE_INFO* irInfo, UInt8* mask,
                            tagCORRECT_PARAM* param, const tagCOEFFICIENT_PARAM* coef,
                            UInt16 interval)
{
    static BandState state;
    ResetParams(&state, param);
    gwCalNo = 0;
    StageCallback callback = fnCallBackFnc ? CallBackFnc : nullptr;
    const tagVORA1_IMAGE_INFO maskInfo = MaskInfoFor(*visInfo, *irInfo);

    if (unsigned char r = IrScaleDown(infrared, irInfo, mask, &maskInfo, coef, interval, callback))
        return r;
    if (unsigned char r = IrShadowErase(mask, &maskInfo, param))
        return r;
    if (unsigned char r = SlideWithBlkdiv(visible, visInfo, mask, &maskInfo, state.histogram,
                                          &state.density, &state.slideV, &state.slideH,
                                          state.globalFactor, param, interval, callback))
        return r;
    if (unsigned char r = IrMove(mask, &maskInfo, state.slideH, state.histogram, param, interval,
                                 callback))
        return r;
    if (unsigned char r = IrReduce_Threshold(visible, visInfo, mask, &maskInfo, state.histogram,
                                             &state.deviation, state.slideV, &state.globalFactor,
                                             &state.blockFactor, &state.mean, &state.spread,
                                             param, interval, callback))
        return r;
    unsigned char r = Calc_Threshold(state.histogram, &state.deviation, &state.threshold,
                                     state.globalFactor, param, &state.floorSeen);
    // A report of no defect does not end the band here; the extraction still runs and its return
    // value becomes the band's result.
    if (r != kVoraOk && r != kVoraNoDefect)
        return r;
    return Extract_Expand_Resample_Average(visible, visInfo, mask, &maskInfo, &state.threshold,
                                           state.slideV, &state.blockFactor, state.mean, param,
                                           interval, callback);
}

namespace {

// Detection overlap in lines and the horizontal factor of the filter window.
UInt32 OverlapFactor(UInt32 dpi)
{
    return dpi <= 1200 ? 1 : dpi <= 2400 ? 2 : 4;
}

UInt32 WidthFactor(UInt32 dpi)
{
    return dpi <= 1200 ? 2 : dpi <= 2400 ? 4 : 8;
}

bool RowBytesHold(const tagVORA1_IMAGE_INFO& info)
{
    // Compared in bits and on wide values: 100 pixels of 3 samples at 16 bits are 4800 bits and
    // need 600 bytes. Longer, padded lines pass.
    return UInt64(info.dwRowBytes) * 8 >= UInt64(info.dwWidth) * info.bColors * info.bBits;
}

// D and M are counted in lines, E is the size in bytes of M visible lines, and K is the number of
// lines by which one band advances to the next.
struct BandPlan {
    UInt64 D, M, E, K;
};

// The bands a budget allows: core lines K, margin M on each side; 80 when it allows none.
unsigned char PlanBands(const tagVORA1_IMAGE_INFO& vis, const tagVORA1_IMAGE_INFO& ir,
                        const tagCORRECT_PARAM& p, UInt64 budget, UInt64 g, BandPlan* plan)
{
    // v, F and u are the bytes per line of the visible image, the infrared image and the mask.
    const UInt64 v = vis.dwRowBytes, F = ir.dwRowBytes, H = vis.dwHeight;
    const UInt64 u = MaskInfoFor(vis, ir).dwRowBytes;
    const UInt64 run = UInt64(p.wPatternMaxRun) + 4;
    const UInt64 D = run < p.wDiagonalReach ? p.wDiagonalReach
                                            : (run > p.wOctagonReach ? run : p.wOctagonReach);
    const UInt64 M = g + D;
    const UInt64 E = v * M;
    // The cost that does not depend on K, matching the buffers in bands(): three visible margins
    // (two in the band, one in the saved copy) and two each for infrared and mask.
    const UInt64 I = 3 * E + 2 * M * F + 2 * M * u;
    if (budget < I)
        return kVoraBudgetTooSmall;
    // What remains is divided by the cost of one core line in all three buffers. With 1,000,000
    // bytes left and lines of 3000, 1000 and 1000 bytes, K is 200.
    const UInt64 K = (budget - I) / (u + v + F);
    if (K < D || K == 0)
        return kVoraBudgetTooSmall;
    // An image no taller than its two margins cannot be cut into bands.
    if (H <= 2 * M)
        return kVoraBudgetTooSmall;
    // Counted on wide values: images of 65,536 lines and more.
    const UInt64 bands = (H - 2 * M) / K + ((H - 2 * M) % K != 0 ? 1 : 0);
    // The band count and number are 16-bit globals, so a larger count would be cut off.
    if (bands > 0xFFFF)
        return kVoraBudgetTooSmall;
    // Written only on success; Execute has set the count to 1 before this call, which is also what
    // a whole run uses.
    gwBandCnt = UInt16(bands);
    *plan = {D, M, E, K};
    return kVoraOk;
}

// Holds the open files for one call. The descriptions are references to Execute's copies, which
// have to outlive it. The infrared file is closed on destruction, so the early returns need no
// cleanup of their own.
struct Run {
    const tagVORA1_IMAGE_INFO& vis;
    const tagVORA1_IMAGE_INFO& ir;
    tagCORRECT_PARAM* param;
    const tagCOEFFICIENT_PARAM* coef;
    UInt16 interval;
    VisibleRewrite visible;
    FILE* infrared = nullptr;

    ~Run()
    {
        if (infrared)
            fclose(infrared);
    }

    bool open(const std::string& visPath, const std::string& irPath)
    {
        // The visible file comes first; if either open fails, the destructor closes what was
        // opened.
        if (!visible.open(visPath, vis.dwDataOffset, UInt64(vis.dwRowBytes) * vis.dwHeight))
            return false;
        infrared = fopen(irPath.c_str(), "r");
        return infrared != nullptr;
    }

    // The band's descriptions: its line counts, the rest as the files'.
    unsigned char process(UInt8* visBand, UInt64 visBytes, const UInt8* irBand, UInt64 irBytes,
                          UInt8* mask)
    {
        tagVORA1_IMAGE_INFO visInfo = vis;
        // The divisions are exact, as the byte counts passed in are whole multiples of the line
        // length.
        visInfo.dwHeight = UInt32(visBytes / vis.dwRowBytes);
        tagVORA1_IMAGE_INFO irInfo = ir;
        irInfo.dwHeight = UInt32(irBytes / ir.dwRowBytes);
        return Band_division(visBand, &visInfo, irBand, &irInfo, mask, param, coef, interval);
    }

    // Only a corrected image replaces the original; any other outcome leaves it as it was.
    unsigned char finish(bool corrected, unsigned char result)
    {
        if (!corrected) {
            visible.discard();
            return result;
        }
        // A failed commit turns even a successful correction into a file error.
        return visible.commit() ? result : (unsigned char)kVoraFileError;
    }

    // Reads both images completely and runs the stages once. The mask has as many lines as the
    // infrared image.
    unsigned char whole()
    {
        const UInt64 v = vis.dwRowBytes, F = ir.dwRowBytes, H = vis.dwHeight, Hi = ir.dwHeight;
        const UInt64 u = MaskInfoFor(vis, ir).dwRowBytes;
        VoraBuffer visBuffer, irBuffer, maskBuffer;
        if (!visBuffer.allocate(v * H) || !irBuffer.allocate(F * Hi) ||
            !maskBuffer.allocate(u * Hi))
            return kVoraBadRecord;
        if (!visible.read(vis.dwDataOffset, v * H, visBuffer.data()) ||
            !ReadAt(infrared, ir.dwDataOffset, F * Hi, irBuffer.data()))
            return kVoraFileError;
        unsigned char r = process(visBuffer.data(), v * H, irBuffer.data(), F * Hi,
                                  maskBuffer.data());
        // No defect and no signal are orderly outcomes that go through finish, which discards the
        // rewrite and passes the code on. Other codes, a cancel among them, return without a
        // commit.
        if (r != kVoraOk && r != kVoraNoDefect && r != kVoraNoSignal)
            return r;
        if (r == kVoraOk && !visible.write(vis.dwDataOffset, v * H, visBuffer.data()))
            return kVoraFileError;
        return finish(r == kVoraOk, r);
    }

    // Moves a window of K + 2M lines down both files in steps of K, so neighbouring windows share
    // 2M lines. Only the lines away from the shared edges are written, which gives each written
    // line its context above and below. The result is success if any band was corrected.
    unsigned char bands(const BandPlan& plan)
    {
        const UInt64 v = vis.dwRowBytes, F = ir.dwRowBytes, H = vis.dwHeight, Hi = ir.dwHeight;
        const UInt64 u = MaskInfoFor(vis, ir).dwRowBytes;
        const UInt64 K = plan.K, M = plan.M, E = plan.E;
        VoraBuffer save, visBuffer, irBuffer, maskBuffer;
        if (!save.allocate(E) || !visBuffer.allocate(K * v + 2 * E) ||
            !irBuffer.allocate(2 * M * F + K * F) || !maskBuffer.allocate(K * u + 2 * M * u))
            return kVoraBadRecord;
        UInt64 P = vis.dwDataOffset, Q = ir.dwDataOffset;
        bool succeeded = false;
        // Above either code that can be remembered, so the first uncorrected band replaces it.
        // Later ones replace it only with a smaller code.
        unsigned char remembered = 0xFF;
        // The counter is wider than gwBandCnt; a 16-bit one would wrap at 65,535 bands and never
        // end the loop.
        for (UInt32 n = 1; n <= gwBandCnt; ++n) {
            gwBandNo = UInt16(n);
            const bool last = n == gwBandCnt;
            UInt64 visBytes, irBytes;
            if (!last) {
                visBytes = K * v + 2 * E;
                irBytes = 2 * M * F + K * F;
            } else {
                // The last band takes all that is left. With 1100 lines, K 200 and M 100 there are
                // 5 bands, and the last covers 1100 - 800 = 300 lines, within the K + 2M = 400 the
                // buffers hold.
                visBytes = H * v - (n - 1) * K * v;
                irBytes = Hi * F - (n - 1) * K * F;
            }
            if (!visible.read(P, visBytes, visBuffer.data()) ||
                !ReadAt(infrared, Q, irBytes, irBuffer.data()))
                return kVoraFileError;
            // The context above a band is the scan as it was, saved before the band above
            // was corrected.
            if (n > 1)
                std::memcpy(visBuffer.data(), save.data(), E);
            if (!last)
                std::memcpy(save.data(), visBuffer.data() + K * v, E);
            unsigned char r = process(visBuffer.data(), visBytes, irBuffer.data(), irBytes,
                                      maskBuffer.data());
            if (r == kVoraOk) {
                succeeded = true;
            } else if (r == kVoraNoDefect || r == kVoraNoSignal) {
                // A band without defects is still written below, as the bands together have to
                // supply the whole image.
                if (r < remembered)
                    remembered = r;
            } else {
                return r;
            }
            // Every line is written once: band 1 from the image's first line, the others
            // from the end of their upper margin; the last one down to the image's end.
            UInt64 from = n == 1 ? 0 : E;
            UInt64 length = last ? visBytes - from : (n == 1 ? K * v + E : K * v);
            if (!visible.write(P + from, length, visBuffer.data() + from))
                return kVoraFileError;
            P += K * v;
            Q += K * F;
        }
        return finish(succeeded, succeeded ? (unsigned char)kVoraOk : remembered);
    }
};

}  // namespace

// Checks everything that can be checked without the files, chooses between a whole and a banded
// run, and opens the files last. A refused call therefore never touches them.
unsigned char Execute(FSSpec* visibleFile, tagVORA1_IMAGE_INFO* visibleInfo, FSSpec* infraredFile,
                      tagVORA1_IMAGE_INFO* infraredInfo, UInt32 budget, const void* paramData,
                      UInt32 paramSize, const char* productKey, UInt16 level, UInt16 interval,
                      VoraCallback callback)
{
    if (!visibleFile || !visibleInfo || !infraredFile || !infraredInfo || !paramData)
        return kVoraNullArgument;
    // Works on copies, so the caller's descriptions stay unchanged.
    const tagVORA1_IMAGE_INFO vis = *visibleInfo;
    const tagVORA1_IMAGE_INFO ir = *infraredInfo;
    tagCORRECT_PARAM param{};
    tagCOEFFICIENT_PARAM coef{};
    if (unsigned char r = Set_Correct_Param(paramData, paramSize, &vis, &param, &coef, productKey,
                                            level))
        return r;
    Calc_CallWeight(&param);
    if (param.wMixMode != 1)
        return kVoraBadParam;
    // The correction carries the vertical slide in lines as a signed byte.
    if (UInt32(param.wSlideStepV) * param.wSlideRangeV > 127)
        return kVoraBadParam;
    if (interval == 0)
        return kVoraOutOfRange;

    // The vertical slide range in lines, needed above and below. A range of 10 at 2400 dpi gives
    // 20, so the image needs at least 41 lines.
    const UInt64 g = UInt64(param.wSlideRangeV) * OverlapFactor(vis.dwYResolution);
    const UInt64 minWidth = UInt64(param.wSlideRangeH) * WidthFactor(vis.dwXResolution) + 1;
    if (vis.dwHeight < 2 * g + 1 || vis.dwWidth < minWidth)
        return kVoraBadSize;
    // Lines that do not hold their pixels, or an infrared image of another height, would
    // send the band arithmetic outside its buffers.
    if (vis.dwRowBytes == 0 || ir.dwRowBytes == 0 || !RowBytesHold(vis) || !RowBytesHold(ir) ||
        ir.dwHeight != vis.dwHeight)
        return kVoraBadSize;

    // Set before PlanBands, which overwrites the band count when the image has to be cut.
    fnCallBackFnc = callback;
    gwBandNo = 1;
    gwBandCnt = 1;

    std::string visPath, irPath;
    Run run{vis, ir, &param, &coef, interval, {}, nullptr};
    const UInt64 v = vis.dwRowBytes, F = ir.dwRowBytes, H = vis.dwHeight, Hi = ir.dwHeight;
    const UInt64 u = MaskInfoFor(vis, ir).dwRowBytes;
    // The three buffers of a whole run: visible, infrared and mask. Bands are planned only if
    // their sum exceeds the budget.
    const UInt64 W = v * H + F * Hi + u * Hi;
    const bool whole = W <= budget;
    BandPlan plan{};
    if (!whole)
        if (unsigned char r = PlanBands(vis, ir, param, budget, g, &plan))
            return r;
    if (!PathOfSpec(visibleFile, &visPath) || !PathOfSpec(infraredFile, &irPath) ||
        !run.open(visPath, irPath))
        return kVoraFileError;
    return whole ? run.whole() : run.bands(plan);
}

}  // namespace quenby

extern "C" unsigned char Vora1Execute(FSSpec* visibleFile, tagVORA1_IMAGE_INFO* visibleInfo,
                                      FSSpec* infraredFile, tagVORA1_IMAGE_INFO* infraredInfo,
                                      UInt32 memoryBudget, const void* paramData,
                                      UInt32 paramSize, const char* productKey, UInt16 level,
                                      UInt16 progressInterval, VoraCallback callback)
{
    unsigned char r = quenby::Execute(visibleFile, visibleInfo, infraredFile, infraredInfo,
                                      memoryBudget, paramData, paramSize, productKey, level,
                                      progressInterval, callback);
    // Reached on every return path of Execute, so the caller's function pointer is not kept after
    // the call.
    fnCallBackFnc = nullptr;
    return r;
}
