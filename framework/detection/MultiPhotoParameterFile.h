// Reading the multi-photo parameter file into `mcParam`: lines of a key and a value
// (ParamFileText.h), 27 keys, one per field of MC_PARAM. A key spelt otherwise, or without a
// value, sets nothing; a key given twice keeps its last value. The file lies where the user
// can change it: the reader stores what it finds, and the search and the cut-out check the
// values they divide by or index with before using them (MultiPhotoChecks.h).
#pragma once

#include "framework/detection/MultiPhotoParameter.h"
#include "platform/files/MacFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace caps {

// 0 when the file was read, 1 when it does not open (mcParam then keeps its values).
int32_t MC_Initialize(FSSpec* file);

enum class McKeyKind : unsigned char { integer, real };

struct McKey {
    const char* name;
    McKeyKind kind;
    size_t offset; // of the field in MC_PARAM
};

inline constexpr int kMcKeyCount = 27;

// The keys, in record order.
std::span<const McKey> MultiPhotoKeys();

// Reads an open file into record; bit k of the answer is set when the file gave key k.
uint32_t ReadMultiPhotoParameters(std::FILE* file, MC_PARAM& record);

// `mcParam` as when the framework is loaded (for tests).
void ResetMultiPhotoParameters();

} // namespace caps
