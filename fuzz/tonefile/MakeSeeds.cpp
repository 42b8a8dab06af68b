// Writes the tone file seeds with the tone file writer: a neutral colour file, an edited grey
// one with a full curve, then damaged copies (cut short, 16 points, gamma 0, a foreign kind).
#include "framework/ui/pages/ToneFile.h"
#include "fuzz/support/Files.h"

#include <cstring>

int main(int argc, char** argv)
{
    const std::string folder = fuzz::SeedFolder(argc, argv);
    const SToneInfo colour = NeutralToneInfo(kToneInfoColor);
    SToneInfo grey = NeutralToneInfo(kToneInfoGray);
    grey.brightness[0] = 160, grey.contrast[0] = 100, grey.gamma[0] = 2.2, grey.black[0] = 20, grey.white[0] = 230;
    for (int p = 0; p < kToneCurvePoints; ++p)
        grey.points[0][p] = Point{SInt16(p * 18), SInt16(p * 18)};
    grey.pointCount[0] = kToneCurvePoints;
    grey.curveKind[0] = kToneCurveCustom;
    bool ok = fuzz::WriteSeed(folder, "colour-neutral.adc", ToneFileBytes(colour)) &&
              fuzz::WriteSeed(folder, "grey-edited.adg", ToneFileBytes(grey));
    std::vector<UInt8> cut = ToneFileBytes(colour);
    cut.resize(447);
    std::vector<UInt8> points = ToneFileBytes(grey);
    points[400] = 0, points[401] = 16;
    std::vector<UInt8> gamma = ToneFileBytes(colour);
    std::memset(gamma.data() + 52, 0, 8);
    std::vector<UInt8> foreign = ToneFileBytes(colour);
    std::memcpy(foreign.data(), "TEXT", 4);
    ok = ok && fuzz::WriteSeed(folder, "cut-short.adc", cut) && fuzz::WriteSeed(folder, "sixteen-points.adg", points) &&
         fuzz::WriteSeed(folder, "gamma-zero.adc", gamma) && fuzz::WriteSeed(folder, "foreign-kind.adc", foreign);
    return ok ? 0 : 1;
}
