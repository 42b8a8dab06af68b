/*
 * Turns lines of text into fields of the settings record by way of one table, which pairs each
 * key's spelling with a number kind and a byte offset. The reader splits a line, looks its key up
 * by exact, case-sensitive comparison and has the value parsed and written at that offset. Values
 * go straight into the caller's record as lines arrive, so there is no rollback: what was stored
 * before reading stops stays.
 */
#include "framework/detection/MultiPhotoParameterFile.h"

#include "framework/detection/FSpFopen.h"
#include "framework/detection/ParamFileText.h"

#include <cstring>

namespace caps {

MC_PARAM mcParam;

namespace {

// fgets' limit: a longer line arrives in pieces, each read as a line of its own.
constexpr int kLineLimit = 1024;

// Key text and offset come from the same token, so renaming a field also changes the key that
// files must use.
#define MC_INTEGER(field) McKey{#field, McKeyKind::integer, offsetof(MC_PARAM, field)}
#define MC_REAL(field) McKey{#field, McKeyKind::real, offsetof(MC_PARAM, field)}

constexpr McKey kKeys[] = {
    MC_INTEGER(Debug_flag),
    MC_INTEGER(BasisResolution),
    MC_REAL(MinAngle),
    MC_REAL(MaxAngle),
    MC_INTEGER(NgPaper),
    MC_INTEGER(ImagePreprocessing_bkth),
    MC_INTEGER(ImagePreprocessing_defth),
    MC_INTEGER(ImagePreprocessing_len),
    MC_INTEGER(ImagePreprocessing_edge),
    MC_INTEGER(WhiteBlack_eth),
    MC_INTEGER(WhiteBlack_sth),
    MC_INTEGER(WhiteBlack_vth),
    MC_INTEGER(WhiteBlack_start_edge),
    MC_INTEGER(WhiteBlack_end_edge),
    MC_INTEGER(NoiseS),
    MC_INTEGER(MinLength),
    MC_REAL(MaxDiff),
    MC_REAL(WhiteTh),
    MC_INTEGER(Trimming_adjust),
    MC_INTEGER(Trimming_range),
    MC_INTEGER(Trimming_white_range),
    MC_INTEGER(Trimming_outer_th),
    MC_INTEGER(Trimming_inner_th),
    MC_INTEGER(Trimming_inner_range),
    MC_INTEGER(Trimming_wf_adjust),
    MC_INTEGER(Trimming_wf_range),
    MC_INTEGER(Trimming_wf_start),
};
static_assert(std::size(kKeys) == kMcKeyCount);
static_assert(kMcKeyCount <= 32, "the answer of the reader has one bit a key");

#undef MC_INTEGER
#undef MC_REAL

// The kind must match the field's declared type: a real entry on an int32_t field would write
// eight bytes and spill into the next field.
void Store(MC_PARAM& record, const McKey& key, const char* text)
{
    auto* field = reinterpret_cast<unsigned char*>(&record) + key.offset;
    if (key.kind == McKeyKind::integer) {
        const int32_t value = ParseParamInteger(text);
        std::memcpy(field, &value, sizeof value);
    } else {
        const double value = ParseParamReal(text);
        std::memcpy(field, &value, sizeof value);
    }
}

} // namespace

std::span<const McKey> MultiPhotoKeys() { return kKeys; }

uint32_t ReadMultiPhotoParameters(std::FILE* file, MC_PARAM& record)
{
    uint32_t given = 0;
    char line[kLineLimit];
    while (ReadParamLine(file, line, kLineLimit)) {
        if (IsSkippedParamLine(line))
            continue;
        const ParamLine split = SplitParamLine(line);
        if (!split.key || !split.value)
            continue;
        for (size_t k = 0; k < std::size(kKeys); ++k) {
            if (std::strcmp(split.key, kKeys[k].name) != 0)
                continue;
            Store(record, kKeys[k], split.value);
            // k is the position in kKeys, so reordering the table changes the answer's bits:
            // MinAngle, third, has k = 2 and sets 4.
            given |= uint32_t(1) << k;
            break;
        }
    }
    return given;
}

int32_t MC_Initialize(FSSpec* file)
{
    std::FILE* stream = FSp_fopen(file, "rt");
    if (!stream)
        return 1;
    // The mask of given keys is dropped, so a file with no known key still answers 0.
    ReadMultiPhotoParameters(stream, mcParam);
    std::fclose(stream);
    return 0;
}

void ResetMultiPhotoParameters() { mcParam = MC_PARAM{}; }

} // namespace caps
