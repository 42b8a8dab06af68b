// Finder information between its stored form (32 big-endian bytes, FInfo then FXInfo, or DInfo
// then DXInfo for a folder) and the records.
#pragma once

#include "platform/files/Companion.h"
#include "platform/files/MacFiles.h"

namespace platform::files {

void DecodeFileInfo(const FinderInfoBytes& bytes, FInfo& info, FXInfo& extended);
void EncodeFileInfo(const FInfo& info, const FXInfo& extended, FinderInfoBytes& bytes);
void DecodeFolderInfo(const FinderInfoBytes& bytes, DInfo& info, DXInfo& extended);
void EncodeFolderInfo(const DInfo& info, const DXInfo& extended, FinderInfoBytes& bytes);

} // namespace platform::files
