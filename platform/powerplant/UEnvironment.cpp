/*
 * Asks Gestalt once what the system offers and keeps the answers in file-level variables that the
 * query methods read. InitEnvironment must run first; until then no feature is set and both
 * versions are 0.
 */
#include "platform/powerplant/UEnvironment.h"

#include "platform/core/Gestalt.h"

namespace {

EnvironmentFeature sFeatures = 0;
SInt32 sOSVersion = 0;
SInt32 sAppearanceVersion = 0;

SInt32 GestaltOr(OSType selector, SInt32 fallback)
{
    SInt32 response = 0;
    return Gestalt(selector, &response) == noErr ? response : fallback;
}

} // namespace

void UEnvironment::InitEnvironment()
{
    sOSVersion = GestaltOr('sysv', 0);
    // A failed 'sysv' query gives 0 and so counts as a system before Mac OS X.
    const bool osx = sOSVersion >= 0x1000;
    sAppearanceVersion = GestaltOr('apvr', osx ? 0x0110 : 0);
    const SInt32 appearance = GestaltOr('appr', osx ? 0x1 : 0);

    EnvironmentFeature features = env_SupportsColor;
    if (osx || GestaltOr('drag', 0) != 0)
        features |= env_HasDragManager;
    if (osx || (GestaltOr('thds', 0) & 1))
        features |= env_HasThreadManager;
    if (osx || (GestaltOr('evnt', 0) & 1))
        features |= env_HasAppleEvents;
    if (appearance & 1)
        features |= env_HasAppearance;
    // The version tests build on each other: 0x0102 sets only the 1.0.1 flag, 0x0110 sets both.
    if (sAppearanceVersion >= 0x0101)
        features |= env_HasAppearance101;
    if (sAppearanceVersion >= 0x0110)
        features |= env_HasAppearance11;
    if (osx) {
        features |= env_HasAquaTheme | env_HasWindowMgr20 | env_HasCarbonEvents |
                    env_HasNavServices | env_HasContextualMenus;
    } else if (GestaltOr('cmnu', 0) & 1) {
        features |= env_HasContextualMenus;
    }
    // Replaces the whole set, so running this again drops earlier SetFeature changes.
    sFeatures = features;
}

Boolean UEnvironment::HasFeature(EnvironmentFeature inFeature)
{
    // With several flags in inFeature, all must be set.
    return (sFeatures & inFeature) == inFeature;
}

void UEnvironment::SetFeature(EnvironmentFeature inFeature, Boolean inSetting)
{
    if (inSetting)
        sFeatures |= inFeature;
    else
        sFeatures &= ~inFeature;
}

EnvironmentFeature UEnvironment::GetFeatures()
{
    return sFeatures;
}

Boolean UEnvironment::HasGestaltAttribute(OSType inSelector, UInt32 inBit)
{
    SInt32 response = 0;
    // Asks Gestalt afresh. The range test comes first because shifting by 32 or more is undefined.
    return inBit < 32 && Gestalt(inSelector, &response) == noErr &&
           (UInt32(response) >> inBit & 1) != 0;
}

SInt32 UEnvironment::GetOSVersion()
{
    return sOSVersion;
}

SInt32 UEnvironment::GetAppearanceVersion()
{
    return sAppearanceVersion;
}
