/*
 * Picks the gamma tables to apply in software, as one or two stages for each of three channels.
 * The colour setting decides which tables take part, and the gamma stage can turn them off or
 * shorten the chain. Missing tables are replaced by an identity table, so the stages can be filled
 * without null checks.
 */
#include "framework/engine/SoftGamma.h"

#include "framework/engine/CScanner.h"
#include "framework/image/UImage.h"

#include <vector>

const UInt16* OrIdentity(const UInt16* table)
{
    // Built on the first call and kept until the process ends, so the pointer handed out stays
    // valid.
    static const std::vector<UInt16> sIdentity = [] {
        std::vector<UInt16> v(65536);
        for (UInt32 i = 0; i < 65536; ++i)
            v[i] = UInt16(i);
        return v;
    }();
    return table ? table : sIdentity.data();
}

SSoftGamma ChooseSoftGamma(const CScanner& scanner, SInt32 gammaStage)
{
    SSoftGamma gamma;
    if (gammaStage == 0)
        return gamma;
    UInt16 *ur = nullptr, *ug = nullptr, *ub = nullptr, *sr = nullptr, *sg = nullptr, *sb = nullptr;
    scanner.GetUserGamma(&ur, &ug, &ub);
    scanner.GetSTADGamma(&sr, &sg, &sb);
    const UInt16* user[3] = {OrIdentity(ur), OrIdentity(ug), OrIdentity(ub)};
    const UInt16* tone[3] = {OrIdentity(sr), OrIdentity(sg), OrIdentity(sb)};
    const UInt16* soft = OrIdentity(UImage::GetSoftGamma18Curve());
    const SInt16 setting = scanner.GetColorSetting();
    for (int c = 0; c < 3; ++c) {
        if (setting == 0) {
            gamma.stages = 2;
            gamma.first[c] = user[c];
            gamma.second[c] = tone[c];
        } else if (setting == 1) {
            if (gammaStage != 2 && gammaStage != 3)
                return SSoftGamma{};
            // Stage 3 runs the soft curve alone; second is still filled in but lies outside the
            // stage count.
            gamma.stages = gammaStage == 3 ? 1 : 2;
            gamma.first[c] = soft;
            gamma.second[c] = tone[c];
        } else {
            gamma.stages = 1;
            gamma.first[c] = user[c];
        }
    }
    return gamma;
}
