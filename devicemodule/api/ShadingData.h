// One shading set: the measured levels of three planes (red, green, blue) of 28672 entries,
// entry i belonging to pixel i at the resolution it was measured at, and a resampled copy for
// downloading. The last entry of a white plane holds that channel's white target.
#pragma once

#include "platform/core/MacTypes.h"

class CShadingData {
public:
    static constexpr int SHADING_28K = 28672;
    static constexpr int kPlanes = 3;
    static constexpr int kEntries = kPlanes * SHADING_28K;
    static constexpr int kTargetEntry = SHADING_28K - 1;
    static constexpr UInt16 kDownloadTarget = 240;

    CShadingData();
    virtual ~CShadingData();
    CShadingData(const CShadingData&) = delete;
    CShadingData& operator=(const CShadingData&) = delete;

    int ClearShadingData();
    // Resamples the measured levels to a resolution class into the download copy; 0 when not enabled.
    int MakeDownloadData(int resolution);
    // Adds the other set's measured levels to this set's download copy, saturating.
    int AddDarkShadingData(CShadingData& dark, int);
    // Subtracts the other set's measured levels from this set's, saturating at 0.
    int Sub3200ShadingData(CShadingData& dark, int);

    UInt16* Plane(int channel) { return m_ShadingData + channel * SHADING_28K; }

    UInt16* m_ShadingData;
    UInt16* m_DownloadData;
    SInt32 m_iShadingRes = 3200;
    SInt32 m_bCalibrated = 0;
    SInt32 m_bEnabled = 1;
    SInt32 m_iShadingNum = SHADING_28K;
    SInt32 m_iShadingNumDownloadData = SHADING_28K;
};
