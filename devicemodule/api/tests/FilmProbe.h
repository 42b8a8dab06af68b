// The film and infrared procedures' protected state for their tests over the scripted chip.
#pragma once

#include "devicemodule/api/tests/ScriptedChip.h"

namespace apitest {

template <class Base>
class FilmStateProbe : public CalibrationProbe<Base> {
public:
    using Base::CalculateAndSetMotorTable;
    using Base::m_AgSet;
    using Base::m_AgUsed;
    using Base::m_FirstRead;
};
using FilmProbe = FilmStateProbe<CFAUScan>;
using InfraredProbe = FilmStateProbe<CIRScan>;

// A film request as the framework sends it, kept by SetScanParameter.
inline void SetFilmRequest(CBookScan& scan, UInt16 dpi, UInt8 keepCarriage = 0, UInt8 useGradation = 2,
                           UInt8 loadCalibration = 0)
{
    tagScanParameter r = Request(dpi, dpi, 0, 2000, 3200, 3200, 24, 4, 1);
    r.keepCarriage = keepCarriage;
    r.useGradation = useGradation;
    r.loadCalibration = loadCalibration;
    scan.SetScanParameter(&r);
}

// Scans of the offset calibrations run: 500 pixels of one line.
inline int OffsetScans()
{
    int n = 0;
    for (const auto& s : Script().scans)
        n += s.width == 500 && s.lines == 1;
    return n;
}

} // namespace apitest
