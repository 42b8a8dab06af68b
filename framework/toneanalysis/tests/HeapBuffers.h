// The analysis's histogram buffers, owned by a test for its length.
#pragma once

#include <vector>

#include "framework/toneanalysis/StadStorage.h"

namespace stadtest {

// Gives the analysis's global histogram pointers zeroed storage, so that the counting routines can
// be called without the entry points that allocate it. The constructor points thirteen globals at
// 256 counts and five at 65536; the destructor sets all of them to null before the storage goes.
// Nothing saves the earlier pointers, so two objects must not overlap.
class HeapBuffers {
public:
    HeapBuffers()
    {
        UInt32** small[] = {&stad::HeapDensityR, &stad::HeapDensityG, &stad::HeapDensityB,
                            &stad::HeapDensityM, &stad::HeapDensityW, &stad::HeapEdgeRx,
                            &stad::HeapEdgeGx,   &stad::HeapEdgeBx,   &stad::HeapEdgeRy,
                            &stad::HeapEdgeGy,   &stad::HeapEdgeBy,   &stad::HeapEdgeMx,
                            &stad::HeapEdgeMy};
        UInt32** wide[] = {&stad::HeapDensityR2, &stad::HeapDensityG2, &stad::HeapDensityB2,
                           &stad::HeapDensityM2, &stad::HeapDensityW2};
        for (UInt32** p : small)
            *p = Take(256);
        for (UInt32** p : wide)
            *p = Take(65536);
    }
    ~HeapBuffers()
    {
        stad::HeapDensityR = stad::HeapDensityG = stad::HeapDensityB = stad::HeapDensityM =
            stad::HeapDensityW = nullptr;
        stad::HeapDensityR2 = stad::HeapDensityG2 = stad::HeapDensityB2 = stad::HeapDensityM2 =
            stad::HeapDensityW2 = nullptr;
        stad::HeapEdgeRx = stad::HeapEdgeGx = stad::HeapEdgeBx = stad::HeapEdgeRy =
            stad::HeapEdgeGy = stad::HeapEdgeBy = stad::HeapEdgeMx = stad::HeapEdgeMy = nullptr;
    }
    HeapBuffers(const HeapBuffers&) = delete;
    HeapBuffers& operator=(const HeapBuffers&) = delete;

private:
    UInt32* Take(size_t n)
    {
        m_store.emplace_back(n, 0u);
        return m_store.back().data();
    }
    // Growing the outer vector moves the inner ones without moving their counts, so the pointers
    // already handed out stay good.
    std::vector<std::vector<UInt32>> m_store;
};

} // namespace stadtest
