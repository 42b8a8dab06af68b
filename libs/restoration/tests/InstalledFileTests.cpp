// The restoration block of the built parameter file: the twelve records and the requests
// the driver can make.

#include <gtest/gtest.h>

#include "libs/restoration/DerodParam.h"
#include "libs/restoration/tests/DerodTestData.h"
#include "libs/restoration/tests/InstalledFile.h"

using namespace derodtest;

TEST(DerodInstalledFile, TwelveRecordsServeThePrintAndFilmPhotoRequests)
{
    const std::vector<uint8_t> file = InstalledParameterFile();
    // Also stops the test when the file could not be opened, since it then reads as empty.
    ASSERT_GT(file.size(), 32u) << IPPDEF_FILE;

    uint32_t moduleOffset = 0, moduleSize = 0, subOffset = 0, subSize = 0;
    ASSERT_EQ(Get_DEROD_ProductParamBlkInfo(file.data(), uint32_t(file.size()), &moduleOffset,
                                            &moduleSize),
              0u);
    ASSERT_EQ(Get_DEROD_ProductParamSubBlkInfo(file.data() + moduleOffset, moduleSize, kProduct,
                                               &subOffset, &subSize),
              0u);
    EXPECT_EQ(subSize, kSubBlockSize);
    // The sub-block offset counts from the start of the module, so both offsets are added. The
    // first record begins 16 bytes into the sub-block.
    const uint8_t* records = file.data() + moduleOffset + subOffset + 16;
    // Each record starts with its own length as a 4-byte number. Finding 208 at every step of 208
    // shows that the twelve lie back to back.
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(DEROD_IntelToDW(records + 208 * r, 4), 208u) << "record " << r + 1;

    // Every request the driver can make: film, negative, document type, level.
    struct Request {
        uint16_t film, negative, docType;
        bool served;
    };
    // Prints are served for every document type listed, film only for the 0x3000, 0x3001 and
    // 0xF000 requests.
    const Request requests[] = {
        {0, 0, 0x3000, true},  {0, 0, 0x3001, true},  {0, 0, 0xF000, true},
        {0, 0, 0x1000, true},  {0, 0, 0x1001, true},  {0, 0, 0x2000, true},
        {0, 1, 0x3000, true},  // a print with the negative flag set is a print
        {1, 0, 0x3000, true},  {1, 1, 0x3000, true},  {1, 0, 0xF000, true},
        {1, 1, 0x3001, true},  {1, 0, 0x1000, false}, {1, 1, 0x2000, false},
        {1, 0, 0x2000, false}, {1, 1, 0x1001, false},
    };
    // Each request is tried at all three levels. The low output point falls by 2 a level: 14, 12,
    // 10.
    for (const Request& q : requests)
        for (uint16_t level = 0; level < 3; ++level) {
            // DEROD_SetParam is called directly, so the negative flag of a print is zeroed here
            // first; {0, 1} then looks up the same record as {0, 0}.
            tagDEROD_DOC_INFO doc{q.film, q.film == 0 ? uint16_t(0) : q.negative, q.docType};
            tagDEROD_PARAM p{};
            const uint32_t code = DEROD_SetParam(&p, file.data(), uint32_t(file.size()), kProduct,
                                                 &doc, level);
            // 216 means that no record matches the request, which must hold at every level for the
            // film requests marked false.
            EXPECT_EQ(code, q.served ? 0u : 216u)
                << q.film << "/" << q.negative << "/" << std::hex << q.docType << " level " << level;
            // The values are only checked after a successful lookup; a refused request has no
            // record to check.
            if (code == 0) {
                EXPECT_EQ(DEROD_CHK_ParamDat(&p), 0u) << "range of film " << q.film;
                // Stronger levels stretch further and saturate more.
                EXPECT_EQ(p.lOutLowRGB[0], 14 - 2 * level);
                EXPECT_GE(p.dShineRGB[0], 1.0);
            }
        }
}
