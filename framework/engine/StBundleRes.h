// The driver's resource file: a bundle's resource map, opened by bundle identifier and published
// process-wide while its guard lives. Each deliverable (framework, data source) has its own pair
// of statics.
#pragma once

#include "platform/cf/CFBundle.h"

class StBundleRes {
public:
    explicit StBundleRes(CFStringRef bundleIdentifier);
    ~StBundleRes();
    StBundleRes(const StBundleRes&) = delete;
    StBundleRes& operator=(const StBundleRes&) = delete;

    // The published map (-1 while none) and, when bundle is not null, its bundle.
    static short GetBundleRes(CFBundleRef* bundle);

    // The map this guard opened, -1 when none.
    short GetResRefNum() const { return m_resRefNum; }

private:
    CFBundleRef m_bundle = nullptr;
    short m_resRefNum = -1;

    static CFBundleRef sBundleRef;
    static short sResRefNum;
};
