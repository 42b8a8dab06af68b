// What the system offers, found once by InitEnvironment (from Gestalt) and kept as feature
// flags the rest of the class library asks.
#pragma once

#include "platform/powerplant/PPTypes.h"

using EnvironmentFeature = UInt32;
constexpr EnvironmentFeature env_SupportsColor = 0x00000001;
constexpr EnvironmentFeature env_HasDragManager = 0x00000002;
constexpr EnvironmentFeature env_HasThreadManager = 0x00000004;
constexpr EnvironmentFeature env_HasAppleEvents = 0x00000008;
constexpr EnvironmentFeature env_HasAppearance = 0x00000010;
constexpr EnvironmentFeature env_HasAppearance101 = 0x00000020;
constexpr EnvironmentFeature env_HasAppearance11 = 0x00000040;
constexpr EnvironmentFeature env_HasAquaTheme = 0x00000080;
constexpr EnvironmentFeature env_HasContextualMenus = 0x00000100;
constexpr EnvironmentFeature env_HasWindowMgr20 = 0x00000200;
constexpr EnvironmentFeature env_HasCarbonEvents = 0x00000400;
constexpr EnvironmentFeature env_HasNavServices = 0x00000800;

class UEnvironment {
public:
    // Reads the system version ('sysv') and the managers' selectors; Mac OS X (10.0 on) has
    // every feature above even where a selector is not answered.
    static void InitEnvironment();
    static Boolean HasFeature(EnvironmentFeature inFeature);
    static void SetFeature(EnvironmentFeature inFeature, Boolean inSetting);
    static EnvironmentFeature GetFeatures();
    // Gestalt answers with bit inBit set.
    static Boolean HasGestaltAttribute(OSType inSelector, UInt32 inBit);
    // 0x1049 for 10.4.9; 0 before InitEnvironment.
    static SInt32 GetOSVersion();
    static Boolean IsRunningOSX() { return GetOSVersion() >= 0x1000; }
    // 0x0110 and up on Mac OS X.
    static SInt32 GetAppearanceVersion();
};
