// The band buffer of a rotated memory transfer. Declared here for its owner, the source
// controller, which deletes it at disable; the memory transfer makes it.
#pragma once

class CRotateBand {
public:
    virtual ~CRotateBand() = default;
};
