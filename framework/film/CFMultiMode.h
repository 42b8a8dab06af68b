// The film multi-scan object: the multi-scan object with the film frames of a preview, each
// delivered as a transfer of its own or all together as an index sheet.
#pragma once

#include "framework/film/CMultiMode.h"

class CFMultiMode : public CMultiMode {
public:
    CFMultiMode() = default;
};
