// The film-unit procedure (CFAUScan) and the infrared procedure built on it (CIRScan): the
// flatbed procedure with the film adapter unit's lamp, targets and light-source checks.
#pragma once

#include "devicemodule/api/BookScan.h"

class CFAUScan : public CBookScan {
public:
    CFAUScan();
    ~CFAUScan() override = default;
    // 107 while the film adapter unit is not attached; otherwise the flatbed selection.
    int SetTPUMode(tagTPUParameter* p) override;
};

class CIRScan : public CFAUScan {
public:
    CIRScan();
    ~CIRScan() override = default;
    // The infrared lamp is used as soon as it is on: no warm-up, no mark search.
    int SetTPUMode(tagTPUParameter* p) override;
};
