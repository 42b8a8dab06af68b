/*
 * Ties key names of the parameter file to byte offsets inside CapsParameter, so that a reader can
 * fill the record by table lookup instead of one branch per key. Single fields, repeated blocks
 * and templates have tables of their own, handed out as spans. FindCapsBlock picks the block that
 * a count key opens, and StoreCapsValue turns a value's text into the int32 or double at an offset
 * taken from a row. The tables are constant and hold no state of a read. Compile-time checks tie
 * their sizes to the constants that dimension CapsKeysSeen, so tables, constants and record have
 * to change together.
 */
#include "framework/detection/CapsParameterKeys.h"

#include "framework/detection/ParamFileText.h"

#include <cstring>
#include <iterator>

namespace caps {

namespace {

// The kind has to match the declared type of the field, because offsetof carries no type. INTEGER
// on a double would overwrite only 4 of its 8 bytes, and REAL on an int32 would run 4 bytes into
// whatever follows it.
#define INTEGER(key, field) ValueKey{key, KeyKind::integer, offsetof(CapsParameter, field)}
#define REAL(key, field) ValueKey{key, KeyKind::real, offsetof(CapsParameter, field)}
// For a double field whose text is a whole number: StoreCapsValue uses the integer parser and
// widens the result, so a parsed 12 is stored as 12.0 in all 8 bytes.
#define INTEGER_AS_REAL(key, field) ValueKey{key, KeyKind::integerAsReal, offsetof(CapsParameter, field)}

// In record order. "MountSleeveSnakesMinDiff" is an integer kept in the mount block's MaxDiff,
// which is what the mount refinement reads; the members no key names keep their value.
constexpr ValueKey kValueKeys[] = {
    INTEGER("Debug_flag", Debug_flag),
    INTEGER("Scanner", Scanner),
    INTEGER("Exposure", Exposure),
    INTEGER("FilmGuideNumber", FilmGuideNumber),
    INTEGER("FilmGuideRectNo.x", FilmGuideRectNo.left),
    INTEGER("FilmGuideRectNo.y", FilmGuideRectNo.top),
    INTEGER("FilmGuideRectNo.r", FilmGuideRectNo.right),
    INTEGER("FilmGuideRectNo.b", FilmGuideRectNo.bottom),
    INTEGER("FilmGuideRect.x", FilmGuideRect.left),
    INTEGER("FilmGuideRect.y", FilmGuideRect.top),
    INTEGER("FilmGuideRect.r", FilmGuideRect.right),
    INTEGER("FilmGuideRect.b", FilmGuideRect.bottom),
    INTEGER("FilmGuide2Rect.x", FilmGuide2Rect.left),
    INTEGER("FilmGuide2Rect.y", FilmGuide2Rect.top),
    INTEGER("FilmGuide2Rect.r", FilmGuide2Rect.right),
    INTEGER("FilmGuide2Rect.b", FilmGuide2Rect.bottom),
    INTEGER("FilmGuideTHNo", FilmGuideTHNo),
    INTEGER("FilmGuideTH", FilmGuideTH),
    INTEGER("FilmGuide2TH", FilmGuide2TH),
    INTEGER("MountFAULuminance", MountFAULuminance),
    INTEGER("MountSleeveSnakesLeftAdjust", MountSleeveSnakes.LeftAdjust),
    INTEGER("MountSleeveSnakesRightAdjust", MountSleeveSnakes.RightAdjust),
    INTEGER("MountSleeveSnakesTopAdjust", MountSleeveSnakes.TopAdjust),
    INTEGER("MountSleeveSnakesBottomAdjust", MountSleeveSnakes.BottomAdjust),
    INTEGER("MountSleeveSnakesXrange", MountSleeveSnakes.Xrange),
    INTEGER("MountSleeveSnakesYrange", MountSleeveSnakes.Yrange),
    INTEGER_AS_REAL("MountSleeveSnakesMinDiff", MountSleeveSnakes.MaxDiff),
    INTEGER("MountLengthX", MountLengthX),
    INTEGER("MountLengthY", MountLengthY),
    INTEGER("Film4X5.left", Film4X5.left),
    INTEGER("Film4X5.top", Film4X5.top),
    INTEGER("Film4X5.right", Film4X5.right),
    INTEGER("Film4X5.bottom", Film4X5.bottom),
    INTEGER("Blowne4X5SET.left", Blowne4X5SET.left),
    INTEGER("Blowne4X5SET.top", Blowne4X5SET.top),
    INTEGER("Blowne4X5SET.right", Blowne4X5SET.right),
    INTEGER("Blowne4X5SET.bottom", Blowne4X5SET.bottom),
    REAL("NegDividerParamStartRatio", NegDividerParam.StartRatio),
    REAL("NegDividerParamEndRatio", NegDividerParam.EndRatio),
    INTEGER("NegDividerParamNonBinarizeTh", NegDividerParam.NonBinarizeTh),
    INTEGER("NegDividerParamDifference", NegDividerParam.Difference),
    REAL("PosDividerParamStartRatio", PosDividerParam.StartRatio),
    REAL("PosDividerParamEndRatio", PosDividerParam.EndRatio),
    INTEGER("PosDividerParamNonBinarizeTh", PosDividerParam.NonBinarizeTh),
    INTEGER("PosDividerParamDifference", PosDividerParam.Difference),
    INTEGER("Sleeve35Full.film_min_length", Sleeve35Full.film_min_length),
    INTEGER("Sleeve35Full.film_max_length", Sleeve35Full.film_max_length),
    INTEGER("Sleeve35Full.film_length", Sleeve35Full.film_length),
    INTEGER("Sleeve35Half.film_min_length", Sleeve35Half.film_min_length),
    INTEGER("Sleeve35Half.film_max_length", Sleeve35Half.film_max_length),
    INTEGER("Sleeve35Half.film_length", Sleeve35Half.film_length),
    INTEGER("Blowne45.film_min_length", Blowne45.film_min_length),
    INTEGER("Blowne45.film_max_length", Blowne45.film_max_length),
    INTEGER("Blowne45.film_length", Blowne45.film_length),
    INTEGER("Blowne60.film_min_length", Blowne60.film_min_length),
    INTEGER("Blowne60.film_max_length", Blowne60.film_max_length),
    INTEGER("Blowne60.film_length", Blowne60.film_length),
    INTEGER("Blowne70.film_min_length", Blowne70.film_min_length),
    INTEGER("Blowne70.film_max_length", Blowne70.film_max_length),
    INTEGER("Blowne70.film_length", Blowne70.film_length),
    INTEGER("Blowne80.film_min_length", Blowne80.film_min_length),
    INTEGER("Blowne80.film_max_length", Blowne80.film_max_length),
    INTEGER("Blowne80.film_length", Blowne80.film_length),
    INTEGER("Blowne90.film_min_length", Blowne90.film_min_length),
    INTEGER("Blowne90.film_max_length", Blowne90.film_max_length),
    INTEGER("Blowne90.film_length", Blowne90.film_length),
    INTEGER("Blowne120.film_min_length", Blowne120.film_min_length),
    INTEGER("Blowne120.film_max_length", Blowne120.film_max_length),
    INTEGER("Blowne120.film_length", Blowne120.film_length),
    INTEGER("Film4X5.film_min_length", Film4X5Length.film_min_length),
    INTEGER("Film4X5.film_max_length", Film4X5Length.film_max_length),
    INTEGER("Film4X5.film_length", Film4X5Length.film_length),
    INTEGER("NegaSleeveSnakesPanoMean", NegaSleeveSnakesPano.Mean),
    REAL("NegaSleeveSnakesPanoSigma", NegaSleeveSnakesPano.Sigma),
    INTEGER("NegaSleeveSnakesPanoLength", NegaSleeveSnakesPano.Length),
    INTEGER("NegaSleeveSnakesPanoRangeS", NegaSleeveSnakesPano.RangeS),
    INTEGER("NegaSleeveSnakesPanoRangeE", NegaSleeveSnakesPano.RangeE),
    INTEGER("EstimateNPR", EstimateNPR),
    INTEGER("EstimateNPG", EstimateNPG),
    INTEGER("EstimateNPB", EstimateNPB),
    INTEGER("EstimateWidth", EstimateWidth),
    INTEGER("EstimateLength", EstimateLength),
    INTEGER("DetectLength", DetectLength),
    INTEGER("DetectLuminance", DetectLuminance),
    INTEGER("DetectP_Diff", DetectDiff[0]),
    INTEGER("DetectN_Diff", DetectDiff[1]),
    INTEGER("DetectP_Min", DetectMin[0]),
    INTEGER("DetectN_Min", DetectMin[1]),
    REAL("DetectP_Ratio1", DetectRatio1[0]),
    REAL("DetectN_Ratio1", DetectRatio1[1]),
    REAL("DetectP_Ratio2", DetectRatio2[0]),
    REAL("DetectN_Ratio2", DetectRatio2[1]),
    REAL("DetectP_Ratio3", DetectRatio3[0]),
    REAL("DetectN_Ratio3", DetectRatio3[1]),
    INTEGER("NegaSleeveSnakesLeftAdjust", NegaSleeveSnakes.LeftAdjust),
    INTEGER("NegaSleeveSnakesRightAdjust", NegaSleeveSnakes.RightAdjust),
    INTEGER("NegaSleeveSnakesTopAdjust", NegaSleeveSnakes.TopAdjust),
    INTEGER("NegaSleeveSnakesBottomAdjust", NegaSleeveSnakes.BottomAdjust),
    INTEGER("NegaSleeveSnakesXrange", NegaSleeveSnakes.Xrange),
    INTEGER("NegaSleeveSnakesYrange", NegaSleeveSnakes.Yrange),
    INTEGER("NegaSleeveSnakesMinDiff", NegaSleeveSnakes.MinDiff),
    REAL("NegaSleeveSnakesRatioX", NegaSleeveSnakes.RatioX),
    REAL("NegaSleeveSnakesRatioY", NegaSleeveSnakes.RatioY),
    INTEGER("PosiSleeveSnakesLeftAdjust", PosiSleeveSnakes.LeftAdjust),
    INTEGER("PosiSleeveSnakesRightAdjust", PosiSleeveSnakes.RightAdjust),
    INTEGER("PosiSleeveSnakesTopAdjust", PosiSleeveSnakes.TopAdjust),
    INTEGER("PosiSleeveSnakesBottomAdjust", PosiSleeveSnakes.BottomAdjust),
    INTEGER("PosiSleeveSnakesXrange", PosiSleeveSnakes.Xrange),
    INTEGER("PosiSleeveSnakesYrange", PosiSleeveSnakes.Yrange),
    REAL("PosiSleeveSnakesMaxDiff", PosiSleeveSnakes.MaxDiff),
    INTEGER("BlowneNegSleeveSnakesLeftAdjust", BlowneNegSleeveSnakes.LeftAdjust),
    INTEGER("BlowneNegSleeveSnakesRightAdjust", BlowneNegSleeveSnakes.RightAdjust),
    INTEGER("BlowneNegSleeveSnakesTopAdjust", BlowneNegSleeveSnakes.TopAdjust),
    INTEGER("BlowneNegSleeveSnakesBottomAdjust", BlowneNegSleeveSnakes.BottomAdjust),
    INTEGER("BlowneNegSleeveSnakesXrange", BlowneNegSleeveSnakes.Xrange),
    INTEGER("BlowneNegSleeveSnakesYrange", BlowneNegSleeveSnakes.Yrange),
    INTEGER("BlowneNegSleeveSnakesMinDiff", BlowneNegSleeveSnakes.MinDiff),
    REAL("BlowneNegSleeveSnakesRatioX", BlowneNegSleeveSnakes.RatioX),
    REAL("BlowneNegSleeveSnakesRatioY", BlowneNegSleeveSnakes.RatioY),
    INTEGER("BlownePosSleeveSnakesLeftAdjust", BlownePosSleeveSnakes.LeftAdjust),
    INTEGER("BlownePosSleeveSnakesRightAdjust", BlownePosSleeveSnakes.RightAdjust),
    INTEGER("BlownePosSleeveSnakesTopAdjust", BlownePosSleeveSnakes.TopAdjust),
    INTEGER("BlownePosSleeveSnakesBottomAdjust", BlownePosSleeveSnakes.BottomAdjust),
    INTEGER("BlownePosSleeveSnakesXrange", BlownePosSleeveSnakes.Xrange),
    INTEGER("BlownePosSleeveSnakesYrange", BlownePosSleeveSnakes.Yrange),
    REAL("BlownePosSleeveSnakesMaxDiff", BlownePosSleeveSnakes.MaxDiff),
    REAL("SleeveFilmguideMaxDiff", SleeveFilmguideMaxDiff),
    INTEGER("SleeveFilmguideYadjust", SleeveFilmguideYadjust),
    INTEGER("SleeveFilmguideXadjust", SleeveFilmguideXadjust),
    INTEGER("SleeveFilmguideLuminanceX", SleeveFilmguideLuminanceX),
    INTEGER("SleeveFilmguideLuminanceY", SleeveFilmguideLuminanceY),
    INTEGER("SleeveFilmguideRangeX", SleeveFilmguideRangeX),
    INTEGER("SleeveFilmguideRangeY", SleeveFilmguideRangeY),
    INTEGER("SleeveFilmguideBottom", SleeveFilmguideBottom),
    REAL("SleeveFilmguideRatio", SleeveFilmguideRatio),
    INTEGER("SleeveFilmGuideBlackMylar", SleeveFilmGuideBlackMylar),
};
// Stops the build when a row is added or removed without changing kCapsValueKeyCount, which also
// sizes CapsKeysSeen::value. It compares counts only, not names or fields. Similar names need care
// when editing: Film4X5.left fills the rectangle Film4X5, while Film4X5.film_length fills the
// separate Film4X5Length.
static_assert(std::size(kValueKeys) == kCapsValueKeyCount);

#undef INTEGER
#undef REAL
#undef INTEGER_AS_REAL

// The offset is that of entry 0, and the stride is a whole CapsRect, not the size of the one edge
// stored. With four int32 and four doubles a CapsRect takes 48 bytes, so Sleeve.top of entry 2
// lies 96 bytes after that of entry 0.
#define RECT_KEY(key, array, member) \
    BlockKey{key, KeyKind::integer, offsetof(CapsParameter, array[0].member), sizeof(CapsRect)}
// For plain int32 arrays with one element per entry: entry 2 lies 8 bytes after entry 0.
#define ARRAY_KEY(key, array) BlockKey{key, KeyKind::integer, offsetof(CapsParameter, array[0]), sizeof(int32_t)}

// One debug entry is spread over three arrays joined only by their common index, so the strides
// differ within it: entry 3 has its rectangle 144 bytes and its two types 12 bytes past those of
// entry 0. With six keys this is the longest block and fills kCapsMaxEntryKeys, the last dimension
// of CapsKeysSeen::entry, so a seventh key needs that constant raised.
constexpr BlockKey kDebugKeys[] = {
    RECT_KEY("DebugRect.x", DebugRect, left), RECT_KEY("DebugRect.y", DebugRect, top),
    RECT_KEY("DebugRect.r", DebugRect, right), RECT_KEY("DebugRect.b", DebugRect, bottom),
    ARRAY_KEY("DebugType1", DebugType1), ARRAY_KEY("DebugType3", DebugType3),
};
// Only left and top of a mount come from entry lines; its right and bottom have no key in these
// tables.
constexpr BlockKey kMountKeys[] = {
    RECT_KEY("Mount.x", Mount, left), RECT_KEY("Mount.y", Mount, top),
};
constexpr BlockKey kSleeveKeys[] = {
    RECT_KEY("Sleeve.left", Sleeve, left), RECT_KEY("Sleeve.top", Sleeve, top),
    RECT_KEY("Sleeve.right", Sleeve, right), RECT_KEY("Sleeve.bottom", Sleeve, bottom),
};
constexpr BlockKey kBlowneKeys[] = {
    RECT_KEY("Blowne.left", Blowne, left), RECT_KEY("Blowne.top", Blowne, top),
    RECT_KEY("Blowne.right", Blowne, right), RECT_KEY("Blowne.bottom", Blowne, bottom),
};

#undef RECT_KEY
#undef ARRAY_KEY

// linesPerEntry has to be kept equal to the length of the key array beside it: a SleeveNumber of 3
// announces 3 * 4 = 12 lines. Entry j is addressed as offset + j * stride with no bound of its
// own, so a count has to be held against the capacity before anything is stored.
// CapsKeysSeen::entry has room for kDebugEntries entries per block, so no capacity may exceed
// that.
constexpr BlockKeys kBlocks[] = {
    {"DebugNumber", offsetof(CapsParameter, DebugNumber), kDebugEntries, 6, kDebugKeys},
    {"MountNumber", offsetof(CapsParameter, MountNumber), kMountEntries, 2, kMountKeys},
    {"SleeveNumber", offsetof(CapsParameter, SleeveNumber), kSleeveEntries, 4, kSleeveKeys},
    {"BlowneNumber", offsetof(CapsParameter, BlowneNumber), kBlowneEntries, 4, kBlowneKeys},
};

// These rows carry a template number instead of an offset, because a template is a run of bytes on
// a line of its own and StoreCapsValue writes only a single int32 or double.
constexpr MapKey kMapKeys[] = {
    {"FilmGuideSleeve135", kGuideSleeve135},
    {"FilmGuideMount135", kGuideMount135},
    {"FilmGuideSleeve120", kGuideSleeve120},
    {"FilmGuideLarge", kGuideLarge},
};

// Counts distinct names, so a block adds its count key and each entry key once, whatever its
// capacity. The sum runs 136 + 4 = 140, then 7 for the debug block, 3 for mounts, 5 for sleeves
// and 5 for Blowne, which gives 160.
constexpr int CountKeys()
{
    int count = int(std::size(kValueKeys) + std::size(kMapKeys));
    for (const BlockKeys& block : kBlocks)
        count += 1 + int(block.keys.size());
    return count;
}
static_assert(CountKeys() == kCapsKeyCount);
// The same constant dimensions CapsKeysSeen::count and the first index of CapsKeysSeen::entry, so
// a fifth block needs it raised.
static_assert(std::size(kBlocks) == kCapsBlockCount);

} // namespace

// The spans view static constant tables, so they stay valid for the whole run and the caller has
// nothing to free.
std::span<const ValueKey> CapsValueKeys() { return kValueKeys; }
std::span<const BlockKeys> CapsBlocks() { return kBlocks; }
std::span<const MapKey> CapsMapKeys() { return kMapKeys; }

// The match is exact, including case, and the pointer returned leads into the constant table. Null
// is the normal answer for a value or template key, not an error. countName itself must not be
// null, since strcmp reads it.
const BlockKeys* FindCapsBlock(const char* countName)
{
    for (const BlockKeys& block : kBlocks)
        if (std::strcmp(block.countName, countName) == 0)
            return &block;
    return nullptr;
}

// The offset is used without a range check, so it has to come from a row of these tables together
// with that row's kind; for a block entry it is offset + j * stride, with j from 0 to capacity -
// 1.
void StoreCapsValue(CapsParameter& record, KeyKind kind, size_t offset, const char* text)
{
    unsigned char* field = reinterpret_cast<unsigned char*>(&record) + offset;
    if (kind == KeyKind::integer) {
        int32_t value = ParseParamInteger(text);
        // Copying bytes sets exactly the field's own 4 bytes and needs no typed pointer made from
        // a computed address.
        std::memcpy(field, &value, sizeof value);
    } else {
        double value = kind == KeyKind::real ? ParseParamReal(text) : double(ParseParamInteger(text));
        std::memcpy(field, &value, sizeof value);
    }
}

} // namespace caps
