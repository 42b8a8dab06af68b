// The block merge of the line assembly gives what the plain loop gives, for every length
// (whole blocks and the rest), period, sample size and alignment, with the wide vectors (where
// the processor has them) and the narrow ones.
#include <gtest/gtest.h>

#include <vector>

#include "devicemodule/chip/LineInterleave.h"

namespace {

template <int P, class T>
void Check()
{
    for (size_t samples = 0; samples < 230; ++samples)
        for (size_t skew = 0; skew < 2; ++skew) {
            std::vector<std::vector<T>> lines(P, std::vector<T>(samples + 2));
            for (int s = 0; s < P; ++s)
                for (size_t k = 0; k < lines[s].size(); ++k)
                    lines[s][k] = T(s * 1000 + k * 7 + 1);
            const T* sources[P];
            for (int s = 0; s < P; ++s)
                sources[s] = lines[s].data() + skew;
            std::vector<T> expected(samples + 3, T(0xBEEF));
            for (size_t k = 0; k < samples; ++k)
                expected[1 + k] = sources[k % P][k];
            for (bool wide : {true, false}) {
                std::vector<T> out(samples + 3, T(0xBEEF));
                line_interleave::Interleave<P, T>(out.data() + 1, sources, samples, wide);
                ASSERT_EQ(out, expected) << P << " sources, " << sizeof(T) << "-byte samples, "
                                         << samples << " samples, skew " << skew << ", wide " << wide;
            }
        }
}

} // namespace

TEST(LineInterleave, BlocksMergeAsThePlainLoop)
{
    Check<2, uint8_t>();
    Check<3, uint8_t>();
    Check<6, uint8_t>();
    Check<2, uint16_t>();
    Check<3, uint16_t>();
    Check<6, uint16_t>();
}
