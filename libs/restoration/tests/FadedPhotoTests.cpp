// A faded photograph restored with the values of the built parameter file.

#include <gtest/gtest.h>

#include <cstring>

#include "libs/restoration/tests/FadedPhoto.h"
#include "libs/restoration/tests/InstalledFile.h"

using namespace derodtest;

TEST(DerodFadedPhoto, RestoredPhotographIsCloserToTheOriginal)
{
    AllStepsOn();
    const std::vector<uint8_t> file = InstalledParameterFile();
    // A file that cannot be opened reads as an empty vector, so this stops the test with the path
    // before the library is called.
    ASSERT_FALSE(file.empty()) << IPPDEF_FILE;
    struct Kind {
        tagDEROD_DOC_INFO doc;
        const char* what;
    };
    // The same faded positive goes through all three kinds. The document selects which record of
    // the file is used, not how the test picture is made.
    const Kind kinds[] = {{{0, 0, 0x3000}, "print"}, {{1, 0, 0x3000}, "slide"},
                          {{1, 1, 0xF000}, "negative"}};
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        const Image photo = NaturalPhoto(240, 160, bits);
        // Fading is linear in the severity: at 1.4 the red base rises from 48 to 67.2 and the blue
        // kept falls from 0.58 to 0.412.
        for (const double severity : {0.5, 1.0, 1.4}) {
            const Image faded = Faded(photo, severity);
            const double before = MeanDeltaE(photo, faded);
            for (const Kind& kind : kinds)
                for (uint16_t level = 0; level < 3; ++level) {
                    // A fresh copy for each run, as the analysis corrects it in place.
                    Image restored = faded;
                    tagDEROD_RC_BIT_INFO_DAT records[2];
                    ASSERT_EQ(DERODInciry(file.data(), uint32_t(file.size()), kProduct, &kind.doc,
                                          records, level, &restored.info, restored.bytes.data()),
                              0u);
                    const double after = MeanDeltaE(photo, restored);
                    SCOPED_TRACE(testing::Message() << kind.what << ", " << int(bits)
                                                    << " bits, severity " << severity
                                                    << ", level " << level << ": " << before
                                                    << " -> " << after);
                    // Both limits must hold. The relative one is the stricter while the faded
                    // picture differs by less than about 13.3 (8 / 0.6); beyond that the absolute
                    // limit decides.
                    EXPECT_LT(after, 0.6 * before);
                    EXPECT_LT(after, 8.0);
                    EXPECT_LT(ClippedShare(restored), 0.01);  // the original has none
                }
        }
    }
}
