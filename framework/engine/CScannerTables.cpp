// The scanner object's resolution and size tables and their lookups.
#include "framework/engine/CScanner.h"

#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"

#include <algorithm>

namespace {

// Bits of a row's flags: a row with 3 serves both the flatbed and the film unit.
constexpr SInt32 kFlatbedRow = 1;
constexpr SInt32 kFilmRow = 2;
// As a row's limit this matches every request, so such a row must come after the limited rows of
// its path.
constexpr SInt32 kAnyResolution = -1;

constexpr ResType kDeviceTypeResource = 'LVtp';
constexpr SInt16 kDeviceTypeID = 128;

} // namespace

// Flags, limit, x, y.
const SResolutionRow CScanner::sScanResolutions[] = {
    {1, 67, 67, 67},       {3, 200, 200, 200},    {3, 400, 400, 400},   {3, 800, 800, 800},
    {3, 1600, 1600, 1600}, {3, 3200, 3200, 3200}, {3, -1, 3200, 6400},
};
// The lookups trust this count, not the array's size, so adding or removing a row means changing
// it too; the other tables' counts work the same way.
const SInt32 CScanner::sNumOfScanResolutions = 7;

// Only the last row has the film bit, so film gets 0, 0 at any resolution. GetRealScanRes relies
// on this layout: film row last, flatbed's open-ended row just before it.
const SResolutionRow CScanner::sDescreenResolutions[] = {
    {1, 200, 400, 400},    {1, 800, 800, 800}, {1, 1600, 1600, 1600}, {1, 3200, 3200, 3200},
    {1, -1, 3200, 3200},   {2, -1, 0, 0},
};
const SInt32 CScanner::sNumOfDescreenResolutions = 6;

// The last row carries both bits, but flatbed requests stop at the open-ended row before it, so
// only film reaches its 0, 0.
const SResolutionRow CScanner::sDescreenOutputResolutions[] = {
    {1, 100, 100, 100},    {1, 200, 200, 200},    {1, 400, 400, 400}, {1, 800, 800, 800},
    {1, 1600, 1600, 1600}, {1, 3200, 3200, 3200}, {1, -1, 3200, 3200}, {3, -1, 0, 0},
};
const SInt32 CScanner::sNumOfDescreenOutputResolutions = 8;

const SResolutionRow CScanner::sVoraResolutions[] = {
    {3, 400, 400, 400}, {3, 800, 800, 800}, {3, 1600, 1600, 1600}, {3, 3200, 3200, 3200}, {3, -1, 3200, 3200},
};
const SInt32 CScanner::sNumOfVoraResolutions = 5;

const SResolutionRow CScanner::sVoraIrResolutions[] = {
    {3, 400, 400, 400}, {3, 800, 800, 800}, {3, 1600, 1600, 1600}, {3, 3200, 1600, 1600}, {3, -1, 1600, 1600},
};
const SInt32 CScanner::sNumOfVoraIrResolutions = 5;

// Each target pointer and its count are used as a pair and must be changed together, or a lookup
// could run past the table's end.
const SResolutionRow* CScanner::sTargetScanResolutions = CScanner::sScanResolutions;
SInt32 CScanner::sNumOfTargetScanResolutions = CScanner::sNumOfScanResolutions;
const SResolutionRow* CScanner::sTargetDescreenResolutions = CScanner::sDescreenResolutions;
SInt32 CScanner::sNumOfTargetDescreenResolutions = CScanner::sNumOfDescreenResolutions;
const SResolutionRow* CScanner::sTargetVoraResolutions = CScanner::sVoraResolutions;
SInt32 CScanner::sNumOfTargetVoraResolutions = CScanner::sNumOfVoraResolutions;

// Each row holds a mode, the number of resolutions in use and the list. GetDPIList searches by
// mode, so the position of a row does not matter.
const CScanner::SDefaultDPI CScanner::sDefaultDPI[] = {
    {0, 1, {67}},    {1, 1, {300}},   {2, 1, {400}},   {3, 1, {300}},   {4, 1, {200}},
    {5, 1, {800}},   {6, 1, {200}},   {7, 1, {3200}},  {8, 1, {3200}},  {9, 1, {3200}},
    {10, 1, {3200}}, {11, 1, {1600}}, {12, 1, {75}},   {13, 1, {150}},  {14, 1, {300}},
    {15, 1, {150}},  {16, 1, {300}},  {17, 1, {3200}}, {18, 5, {25, 3200, 6400, 9600, 19200}},
    {19, 1, {1600}}, {20, 1, {300}},  {21, 1, {3200}}, {22, 1, {12}},
};
const SInt32 CScanner::sDefaultDPICount = 23;

const CScanner::SCropSize CScanner::sCropSizeTable[] = {
    {0, 300, 48, 48}, {1, 300, 2552, 3508}, {2, 300, 12, 12}, {3, 300, 10000, 10000},
};
const SInt32 CScanner::sCropSizeTableCount = 4;

// The first row that serves the path and whose limit reaches the request wins, so limits must
// ascend. In sScanResolutions a flatbed request for 300 passes 67 and 200 and gets 400 by 400; one
// for 5000 falls to the last row, 3200 by 6400.
void CScanner::GetScanResolution(const SResolutionRow table[], SInt32 rows, unsigned char film,
                                 SInt32 resolution, SInt32& x, SInt32& y)
{
    const SInt32 path = film ? kFilmRow : kFlatbedRow;
    for (SInt32 i = 0; i < rows; ++i) {
        const SResolutionRow& row = table[i];
        if ((row[0] & path) && (row[1] == kAnyResolution || row[1] >= resolution)) {
            x = row[2];
            y = row[3];
            return;
        }
    }
    // No row fits: 0 by 0, which callers can tell from a real resolution.
    x = 0;
    y = 0;
}

void CScanner::GetInputDescreenResolution(unsigned char film, SInt32 resolution, SInt32& x, SInt32& y)
{
    GetScanResolution(sTargetDescreenResolutions, sNumOfTargetDescreenResolutions, film, resolution, x, y);
}

// Uses its own fixed table, while the input lookup follows the switchable target table.
void CScanner::GetOutputDescreenResolution(unsigned char film, SInt32 resolution, SInt32& x, SInt32& y)
{
    GetScanResolution(sDescreenOutputResolutions, sNumOfDescreenOutputResolutions, film, resolution, x, y);
}

void CScanner::GetRealScanRes(unsigned char film, bool scanTableOnly, UInt32 resolution, bool descreen,
                              bool vora, UInt32& x, UInt32& y)
{
    // A request beyond the tables' range is served by their open-ended rows.
    const SInt32 requested = SInt32(std::min<UInt32>(resolution, 0x7FFFFFFF));
    // The scan table is always consulted, and alone decides when scanTableOnly is set, whatever
    // descreen and vora say.
    SInt32 x0 = 0, y0 = 0;
    GetScanResolution(sTargetScanResolutions, sNumOfTargetScanResolutions, film, requested, x0, y0);
    if (scanTableOnly) {
        x = UInt32(x0);
        y = UInt32(y0);
        return;
    }
    SInt32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (descreen)
        GetInputDescreenResolution(film, requested, x1, y1);
    if (vora)
        GetScanResolution(sTargetVoraResolutions, sNumOfTargetVoraResolutions, film, requested, x2, y2);
    // Each axis takes the highest value; a table that was not consulted counts as 0 and cannot
    // win. Flatbed at 150 with descreen: 200 from the scan table, 400 from the descreen table, so
    // 400.
    SInt32 rx = std::max({x0, x1, x2});
    SInt32 ry = std::max({y0, y1, y2});
    // The last row caps the result: a request for 5000 gets 6400 in y from the scan table and
    // comes down to 3200.
    if (vora) {
        const SResolutionRow& last = sTargetVoraResolutions[sNumOfTargetVoraResolutions - 1];
        rx = std::min(rx, last[2]);
        ry = std::min(ry, last[3]);
    }
    // The cap is the row before the last, so a target descreen table needs at least two rows. It
    // applies to film as well.
    if (descreen) {
        // The last row is the film unit's (0, 0), never a cap.
        const SResolutionRow& cap = sTargetDescreenResolutions[sNumOfTargetDescreenResolutions - 2];
        rx = std::min(rx, cap[2]);
        ry = std::min(ry, cap[3]);
    }
    x = UInt32(rx);
    y = UInt32(ry);
}

// Returns -1 for an unlisted mode or an index outside its list; mode 18 with index 2 gives 6400.
SInt32 CScanner::GetDPI(EDefaultResMode mode, SInt32 index)
{
    SInt32 count = 0;
    const SInt32* list = GetDPIList(mode, count);
    if (!list || index < 0 || index >= count)
        return -1;
    return list[index];
}

// The list returned is the static table's own storage, so the caller must not free it; count says
// how many entries are valid.
const SInt32* CScanner::GetDPIList(EDefaultResMode mode, SInt32& count)
{
    for (SInt32 i = 0; i < sDefaultDPICount; ++i) {
        if (sDefaultDPI[i].mode == mode) {
            count = sDefaultDPI[i].count;
            return sDefaultDPI[i].dpi;
        }
    }
    count = 0;
    return nullptr;
}

// An unlisted mode gives all zeros. Since 0 is also a listed mode, check the sizes, not the mode,
// to tell a miss.
CScanner::SCropSize CScanner::GetCropSize(ECropMode mode)
{
    for (SInt32 i = 0; i < sCropSizeTableCount; ++i)
        if (sCropSizeTable[i].mode == mode)
            return sCropSizeTable[i];
    return {0, 0, 0, 0};
}

// Returns 0 for a kind out of range, a missing resource or one too short, so a stored 0 looks the
// same as a failure.
SInt32 CScanner::GetDeviceType(EDeviceType kind)
{
    if (kind < kDeviceTypeModel || kind > kDeviceTypeFilmSizeMenu)
        return 0;
    Handle resource = GetResource(kDeviceTypeResource, kDeviceTypeID);
    if (!resource || !*resource)
        return 0;
    // Kind 0 is the big-endian word at 0; kind k the byte at 2k + 2.
    const Size need = kind == kDeviceTypeModel ? 4 : 2 * kind + 3;
    // Kind 1 reads byte 4, just past the word, and kind 3 reads byte 8, so it needs 9 bytes.
    SInt32 value = 0;
    // Locked so that the block cannot move while the raw pointer into it is in use.
    HLock(resource);
    if (GetHandleSize(resource) >= need) {
        const auto* bytes = reinterpret_cast<const UInt8*>(*resource);
        if (kind == kDeviceTypeModel)
            value = SInt32(UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | bytes[3]);
        else
            value = bytes[2 * kind + 2];
    }
    HUnlock(resource);
    // Released only after the value has been copied out, since the handle is invalid from here on.
    ReleaseResource(resource);
    return value;
}
