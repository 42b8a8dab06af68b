#include "framework/engine/StBundleRes.h"

CFBundleRef StBundleRes::sBundleRef = nullptr;
short StBundleRes::sResRefNum = -1;

StBundleRes::StBundleRes(CFStringRef bundleIdentifier)
{
    // A bundle found by identifier is not ours to release.
    m_bundle = CFBundleGetBundleWithIdentifier(bundleIdentifier);
    if (m_bundle)
        m_resRefNum = CFBundleOpenBundleResourceMap(m_bundle);
    if (m_resRefNum != -1) {
        sBundleRef = m_bundle;
        sResRefNum = m_resRefNum;
    }
}

StBundleRes::~StBundleRes()
{
    if (!m_bundle || m_resRefNum == -1)
        return;
    CFBundleCloseBundleResourceMap(m_bundle, m_resRefNum);
    // A later guard may have published its own map; that one stays.
    if (sBundleRef == m_bundle && sResRefNum == m_resRefNum) {
        sBundleRef = nullptr;
        sResRefNum = -1;
    }
}

short StBundleRes::GetBundleRes(CFBundleRef* bundle)
{
    if (bundle)
        *bundle = sBundleRef;
    return sResRefNum;
}
