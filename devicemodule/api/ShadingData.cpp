/*
 * Keeps one shading set in two buffers, the measured levels and a copy resampled for download, and
 * combines it with a dark set. MakeDownloadData rebuilds the copy from the measured levels, so
 * AddDarkShadingData, which changes the copy, has to follow it. Sub3200ShadingData changes the
 * measured levels themselves and reaches the copy at the next MakeDownloadData. Both combinations
 * run as far as the dark set's download count.
 */
#include "devicemodule/api/ShadingData.h"

#include "devicemodule/chip/OSLayer.h"

#include <algorithm>

CShadingData::CShadingData()
    : m_ShadingData(new UInt16[kEntries]()), m_DownloadData(new UInt16[kEntries]())
{
}

CShadingData::~CShadingData()
{
    delete[] m_ShadingData;
    delete[] m_DownloadData;
}

int CShadingData::ClearShadingData()
{
    std::fill_n(m_ShadingData, kEntries, UInt16(0));
    return 1;
}

int CShadingData::MakeDownloadData(int resolution)
{
    if (!m_bEnabled)
        return 0;
    std::fill_n(m_DownloadData, kEntries, UInt16(0));
    for (int c = 0; c < kPlanes; ++c) {
        const UInt16* data = m_ShadingData + c * SHADING_28K;
        UInt16* out = m_DownloadData + c * SHADING_28K;
        if (resolution == 1600) {
            // From 28672 entries n is 14336: entry 0 stays 0, and the last step, i = 14334, puts
            // data[28668] into out[14335].
            const int n = m_iShadingNum / 2;
            for (int i = 0; i <= n - 2; ++i)
                out[i + 1] = data[2 * i];
            m_iShadingNumDownloadData = n;
        } else if (resolution == 800) {
            const int n = m_iShadingNum / 4;
            // With n = 7168 the pairs 4i and 4i + 2 are averaged and stored two places on, so
            // entries 0 and 1 stay 0 and the last one written is 7167.
            for (int i = 0; i <= n - 3; ++i)
                out[i + 2] = UInt16((UInt32(data[4 * i]) + data[4 * i + 2]) / 2);
            m_iShadingNumDownloadData = n;
        } else {
            std::copy_n(data, SHADING_28K, out);
            m_iShadingNumDownloadData = SHADING_28K;
        }
        // Set after the levels, because the plain copy above brings the measured target along and
        // this must replace it.
        out[kTargetEntry] = kDownloadTarget;
    }
    return 1;
}

int CShadingData::AddDarkShadingData(CShadingData& dark, int)
{
    TRACE("AddDarkShadingData() - m_iShadingNumDownloadData = %d\n", dark.m_iShadingNumDownloadData);
    const int n = std::clamp(int(dark.m_iShadingNumDownloadData), 0, int(SHADING_28K));
    for (int c = 0; c < kPlanes; ++c)
        for (int i = 0; i < n; ++i) {
            const int k = c * SHADING_28K + i;
            // Added in 32 bits and then capped: 60000 + 10000 gives 65535, where 16 bits would
            // wrap to 4464.
            m_DownloadData[k] = UInt16(std::min<UInt32>(UInt32(m_DownloadData[k]) + dark.m_ShadingData[k], 65535));
        }
    return 1;
}

int CShadingData::Sub3200ShadingData(CShadingData& dark, int)
{
    TRACE("Sub3200ShadingData() - m_iShadingNumDownloadData = %d\n", dark.m_iShadingNumDownloadData);
    // A dark level above the white one would wrap to a near-full white level: it stops at 0.
    const int n = std::clamp(int(dark.m_iShadingNumDownloadData), 0, int(SHADING_28K));
    for (int c = 0; c < kPlanes; ++c)
        for (int i = 0; i < n; ++i) {
            const int k = c * SHADING_28K + i;
            const UInt16 d = dark.m_ShadingData[k];
            m_ShadingData[k] = m_ShadingData[k] > d ? UInt16(m_ShadingData[k] - d) : 0;
        }
    return 1;
}
