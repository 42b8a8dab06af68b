/*
 * Turns a row request into one at() call per sample, for scenes that bring no faster maker.
 */
#include "sim/Glass.h"

namespace sim {

namespace {

// Rows of any glass, sample by sample.
class SampleRows final : public GlassRowMaker {
public:
    SampleRows(const Glass& glass, std::vector<double> x) : m_glass(glass), m_x(std::move(x)) {}
    void row(double y, size_t from, size_t to, double* r, double* g, double* b) const override
    {
        // Only i starts at `from`: with from = 100, m_x[100] lands in r[0].
        for (size_t i = from; i < to; ++i, ++r, ++g, ++b) {
            const Colour c = m_glass.at(m_x[i], y);
            *r = c.r;
            *g = c.g;
            *b = c.b;
        }
    }

private:
    // Held by reference, so the glass must outlive this maker.
    const Glass& m_glass;
    std::vector<double> m_x;
};

} // namespace

std::unique_ptr<GlassRowMaker> Glass::rowMaker(std::vector<double> xInch) const
{
    return std::make_unique<SampleRows>(*this, std::move(xInch));
}

} // namespace sim
