// The image-processing parameter file ("LVIPPDEF", in the local domain's driver folder): its
// whole-file check, its reference readers and the eight loaders that take their module from it (unsharp mask, grain
// reduction, dust and scratch reduction, infrared dust removal, faded-colour restoration, tone
// analysis, second base gamma) and the examiner ippcheck. The input's first 16 bytes choose
// the request (source, film, document, resolution, level, pixel format, option); the rest is
// the file, which every reader gets as an exact-size copy.
#include "framework/filters/ParamFileReader.h"
#include "framework/filters/dustscratch/Vora2Param.h"
#include "framework/filters/grain/VuvuR.h"
#include "framework/filters/unsharp/Ausm.h"
#include "framework/filters/unsharp/AusmData.h"
#include "framework/toneanalysis/SecondBaseGamma.h"
#include "framework/toneanalysis/StadParams.h"
#include "framework/toneanalysis/StadStorage.h"
#include "fuzz/support/FuzzInput.h"
#include "libs/dustremoval/VoraParam.h"
#include "libs/restoration/DerodParam.h"
#include "tools/ippbuild/Checker.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The name is padded with spaces to 16 characters. The reference readers, the loaders and the
// examiner all get this one name; the input can't change it.
char kProduct[] = "QZ-71045K       ";

// One decoded request, filled by LLVMFuzzerTestOneInput. film, negative, bits16 and colour are 0
// or 1, level is 0 to 3 and condition 0 to 9; mode, option, document and selector arrive
// unreduced, so their users narrow them where needed.
struct Request {
    UInt8 film, negative;
    UInt16 documentType, xResolution, yResolution;
    UInt8 level, bits16, colour, mode;
    UInt16 option;
    UInt8 condition, document, selector;
};

// Walks down from file to module, product, table and entry. Each step runs only if the one before
// returned 0, and a module that fails is skipped so the next still gets its turn.
void ReferenceReaders(const std::vector<UInt8>& file, const Request& q)
{
    // An empty tag marks a module that is only searched for the product, with no product block
    // opened; otherwise the tag is eight characters and a terminating zero.
    struct Framing {
        UInt32 module;
        char tag[9];
        UInt32 version;
    };
    static const Framing kModules[] = {{0x10100, "AUPPSB  ", 0x20000}, {0x10300, "", 0}, {0x10400, "FTPPSB  ", 0x20001},
                                       {0x10500, "", 0}, {0x10700, "", 0}, {0x10900, "", 0},
                                       {0x10A00, "GGPPSB  ", 0x20000}};
    // The whole-file check the open holds the installed file to, beside the readers it guards.
    ippdef::ParamFile_Check(file.data(), UInt32(file.size()));
    // The result of the check above is dropped, so a file it refuses still reaches the readers.
    ippdef::tagPF_FILE_BLOCK f;
    if (ippdef::FileBlock_Open(&f, file.data(), UInt32(file.size())) != 0)
        return;
    for (const Framing& m : kModules) {
        ippdef::tagPF_MODULE_BLOCK block;
        // ModuleBlock_Open is given no module id, only f, so the search has to come first.
        if (ippdef::FileBlock_Search(&f, m.module) != 0 || ippdef::ModuleBlock_Open(&block, &f) != 0)
            continue;
        if (ippdef::ModuleBlock_Search(&block, kProduct, q.option) != 0 || !m.tag[0])
            continue;
        ippdef::tagPF_PRODUCT_BLOCK product;
        if (ippdef::ProductBlock_Open(&product, &block, m.tag, m.version) != 0)
            continue;
        ippdef::tagPF_TABLE table;
        // The low six bits of mode give an entry size of 16 to 79 and bit 0x40 the width of the
        // count: mode 0x45 means 21-byte entries with a 2-byte count. First and Next must get the
        // same pair.
        UInt32 entrySize = 16 + (q.mode & 0x3F);
        UInt32 countBytes = q.mode & 0x40 ? 2 : 4;
        if (ippdef::ProductTable_First(&table, &product, entrySize, countBytes) != 0)
            continue;
        // Stops after 16 entries, however many the table claims to have.
        for (int i = 0; i < 16 && ippdef::ProductTable_Next(&table, entrySize, countBytes) == 0; ++i)
            ippdef::ProductTable_Entry(&table, 0);
    }
}

// Every loader runs whatever the others returned, all on the same buffer; a result is tested only
// where a second step needs what was loaded.
void Loaders(std::vector<UInt8>& file, const Request& q)
{
    const UInt32 size = UInt32(file.size());
    UInt8* data = file.data();
    const UInt8 channels = q.colour ? 3 : 1, bits = q.bits16 ? 16 : 8;

    ausm::tagSEEP_AUSM_DATA ausmRecord{};
    ausm::tagAUSM_IMAGE_INFO ausmImage{64, UInt32(64 * channels * bits / 8), 16, q.xResolution, q.yResolution,
                                       channels, bits};
    // mode serves two fields here: 5 gives 2 for the second and 1 for the sixth.
    ausm::tagAUSM_PARAM ausmParam{q.film, UInt8(q.mode % 3), q.negative, 0, q.documentType, UInt16(q.mode & 1), q.selector};
    ausm::AusmParamAccess(&ausmRecord, &ausmImage, &ausmParam, kProduct, data, size, ausm::kAusmAccessRead);
    // Uses the record the read access was given, and runs even if that read failed.
    ausm::AusmParamAccess(&ausmRecord, &ausmImage, &ausmParam, kProduct, data, size, ausm::kAusmAccessCurve);

    vuvur::tagVUVUR_DOCUMENT_INFO document{q.film, q.negative, q.documentType};
    vuvur::tagVUVUR_IMAGE_INFO vuvurImage{64, 16, q.xResolution, q.yResolution, channels, bits};
    vuvur::tagVUVUR_PARAM vuvurParam{};
    vuvur::VuvuRAccess(data, size, kProduct, &document, &vuvurImage, q.level, &vuvurParam, 0);

    vora2::tagVORA2_PARAM vora2Param{};
    vora2::Vora2Param(&vora2Param, q.xResolution, q.level, q.documentType, kProduct, data, size, 1);

    // Described as 16-bit whatever bits16 says, hence two bytes a sample: 384 bytes a row in
    // colour.
    tagVORA1_IMAGE_INFO visible{64, 16, q.xResolution, q.yResolution, UInt32(64 * channels * 2), 0, 0,
                                        channels, 16, 1, q.negative};
    quenby::tagCORRECT_PARAM correct{};
    quenby::tagCOEFFICIENT_PARAM coefficients{};
    quenby::Set_Correct_Param(data, size, &visible, &correct, &coefficients, kProduct, q.level);

    tagDEROD_DOC_INFO doc{q.film, q.negative, q.documentType};
    tagDEROD_PARAM derod{};
    // The conversion takes derod as its source, so it is skipped unless the load returned 0.
    if (DEROD_SetParam(&derod, data, size, kProduct, &doc, q.level) == 0) {
        tagDEROD_RC_BIT_INFO_DAT records[2]{};
        tagDEROD_PARAM variant8{}, variant16{};
        SetConvParam(&derod, records, &variant8, &variant16);
    }

    stad::tagSTAD_IMAGE_INFO stadImage{q.option, channels, bits, 1, UInt16(1 + q.mode % 6), 64, UInt32(64 * channels * bits / 8),
                                       16, q.xResolution, q.yResolution, 0, 0, 64, 16, 16, 16};
    stad::tagSTAD_PARAMS params{};
    UInt32 stamp = 0;
    if (stad::LoadParameterOfSTAD(kProduct, &stadImage, &params, &stamp, size, data) == 0) {
        int count = 0, selected = 0;
        stad::SelectParameterOfSTAD(&stadImage, &params, &count, &selected);
    }
    // The buffer the analysis lends the loader.
    stad::tagL2BG_GAMMA_REQUEST request{q.condition, q.option, UInt16(q.document % 4), channels,
                                        UInt16(1 + q.mode % 6), 16, 16};
    // Sized by the loader's own constant rather than by the request, so no choice of option or
    // channels changes it.
    std::vector<UInt8> tables(stad::kBaseGammaBytes);
    stad::tagL2BG_GAMMA_INFO report{};
    UInt32 tableBytes = 0;
    stad::LoadSecondBaseGamma(kProduct, &request, &report, &tableBytes, tables.data(), size, data);
}

} // namespace

// Two-byte fields are read high byte first. Request() in MakeSeeds.cpp writes the same 16
// positions, so a change to the layout here must be made there too, or the seeds ask for something
// else.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    UInt8 h[16];
    in.Fill(h, sizeof h);
    Request q;
    q.film = h[0] & 1;
    q.negative = h[1] & 1;
    q.documentType = UInt16(h[2] << 8 | h[3]);
    q.xResolution = UInt16(h[4] << 8 | h[5]);
    // With the top bit of h[6] set, as in the seeds, both resolutions are equal. Otherwise y has
    // 15 bits of its own: 0x02, 0x58 gives 600.
    q.yResolution = h[6] & 0x80 ? q.xResolution : UInt16((h[6] << 8 | h[7]) & 0x7FFF);
    q.level = h[8] & 3;
    q.bits16 = h[9] & 1;
    q.colour = (h[9] >> 1) & 1;
    q.mode = h[10];
    q.option = UInt16(h[11] << 8 | h[12]);
    q.condition = h[13] % 10;
    q.document = h[14];
    q.selector = h[15];
    std::vector<UInt8> file = in.Rest();
    // Asks for a capacity equal to the size, so that a read past the file's end also leaves the
    // allocation, where a memory checker can notice it.
    file.shrink_to_fit();
    ReferenceReaders(file, q);
    Loaders(file, q);
    ippcheck::Check(file, ippcheck::Options{{kProduct}});
    return 0;
}
