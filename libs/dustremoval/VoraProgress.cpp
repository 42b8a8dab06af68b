/*
 * Turns a stage's own percentage into one figure for the whole run, from stage weights and the
 * band number. Calc_CallWeight must run before a band's stages, since it sets the weights and
 * returns the stage counter to 0. The state is global and static, so only one run can be tracked
 * at a time.
 */
#include "libs/dustremoval/VoraProgress.h"

#include <cstring>

extern "C" {
VoraCallback fnCallBackFnc = nullptr;
unsigned char gcCallWeight[20] = {};
UInt16 gwWeightTotal = 0;
UInt16 gwCalNo = 0;
UInt16 gwBandNo = 0;
UInt16 gwBandCnt = 0;
}

namespace quenby {

void Calc_CallWeight(const tagCORRECT_PARAM* param)
{
    std::memset(gcCallWeight, 0, sizeof gcCallWeight);
    // Stages that will not run take no slot, so the slot order must match the order in which
    // running stages count themselves through CountStage.
    int stage = 0;
    gcCallWeight[stage++] = 1;  // infrared resampling
    gcCallWeight[stage++] = 1;  // slide estimation
    gcCallWeight[stage++] = 0;  // horizontal shift
    gcCallWeight[stage++] = 1;  // mixing
    gcCallWeight[stage++] = 1;  // block detection
    if (param->wExpandRadius != 0)
        gcCallWeight[stage++] = 1;
    if (UInt8(param->wPatternPasses) != 0)
        gcCallWeight[stage++] = UInt8(param->wPatternPasses);
    if (param->wDiagonalOn != 0)
        gcCallWeight[stage++] = 1;
    gcCallWeight[stage++] = 1;  // octagon cover
    if (param->wSmoothWeightPattern != 0 && param->wSmoothWeightOctagon != 0)
        gcCallWeight[stage++] = 1;
    UInt32 total = 0;
    for (unsigned char weight : gcCallWeight)
        total += weight;
    gwWeightTotal = UInt16(total);
    gwCalNo = 0;
}

unsigned char CallBackFnc(unsigned char percent)
{
    static UInt16 swDone = 0;
    static UInt16 swLastCalNo = 0;
    if (gwCalNo == 0) {
        swDone = 0;
        swLastCalNo = 0;
    } else if (gwCalNo != swLastCalNo) {
        // The stage just left is added to the finished weight once, on the first report after the
        // counter moved.
        swDone = UInt16(swDone + gcCallWeight[swLastCalNo % 20]);
        swLastCalNo = gwCalNo;
    }
    if (!fnCallBackFnc || gwBandCnt == 0 || gwWeightTotal == 0)
        return 0;
    // Bands count from 1. In band 2 of 2, with total weight 10, 3 done and a stage of weight 1 at
    // 50 percent, this is 50 + 15 + 2.5, reported as 67.
    double x = 100.0 / gwBandCnt;
    double overall = x * (gwBandNo - 1) + swDone * x / gwWeightTotal +
                     x / gwWeightTotal * percent * 0.01 * gcCallWeight[gwCalNo % 20];
    return fnCallBackFnc((unsigned char)(UInt32(overall)));
}

}  // namespace quenby
