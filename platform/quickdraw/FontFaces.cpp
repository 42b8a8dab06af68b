/*
 * Turns a classic font number, size and style byte into a FreeType face and supplies metrics,
 * advances and rendered glyphs for Mac Roman characters. A FontRequest picks its face when built;
 * its methods then look in shared caches and go to FreeType for what is missing. Faces and caches
 * live in one process-wide Library and are keyed by face pointer, so a loaded face has to stay
 * open. The constructor and the methods take the library's lock, while LoadFace and SetSize rely
 * on their caller holding it. Cached values leave out the extra width of a style, which is added
 * on the way out.
 */
#include "platform/quickdraw/FontFaces.h"

#include "platform/quickdraw/QDTypes.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>

namespace qd {

namespace {

// The last number is the family FaceFile selects by: 0 sans, 1 serif, 2 mono. Order matters, since
// a search by name takes the first match: "Geneva" gives kFontIDGeneva and not applFont. The
// applFont entry must stay, because FontRequest falls back on it without a further test.
const FontEntry kFonts[] = {
    {systemFont, "Lucida Grande", 0}, {kFontIDGeneva, "Geneva", 0}, {applFont, "Geneva", 0},
    {kFontIDNewYork, "New York", 1},     {kFontIDMonaco, "Monaco", 2}, {16, "Palatino", 1},
    {kFontIDTimes, "Times", 1},       {kFontIDHelvetica, "Helvetica", 0},
    {kFontIDCourier, "Courier", 2},   {1025, "DejaVu Sans", 0},
    {1026, "DejaVu Serif", 1},        {1027, "DejaVu Sans Mono", 2}, {1028, "Charcoal", 0},
    {1029, "Chicago", 0},             {1030, "Arial", 0}, {1031, "Verdana", 0},
    {1032, "Times New Roman", 1},     {1033, "Courier New", 2},
};

// File names by family, then bold, italic, condensed.
const char* FaceFile(int family, bool bold, bool italic, bool condensed)
{
    // Indexed by the flags as 0 or 1 in the order bold, italic, condensed: [1][0][1] is
    // "DejaVuSansCondensed-Bold.ttf".
    static const char* sans[2][2][2] = {
        {{"DejaVuSans.ttf", "DejaVuSansCondensed.ttf"}, {"DejaVuSans-Oblique.ttf", "DejaVuSansCondensed-Oblique.ttf"}},
        {{"DejaVuSans-Bold.ttf", "DejaVuSansCondensed-Bold.ttf"}, {"DejaVuSans-BoldOblique.ttf", "DejaVuSansCondensed-BoldOblique.ttf"}}};
    static const char* serif[2][2][2] = {
        {{"DejaVuSerif.ttf", "DejaVuSerifCondensed.ttf"}, {"DejaVuSerif-Italic.ttf", "DejaVuSerifCondensed-Italic.ttf"}},
        {{"DejaVuSerif-Bold.ttf", "DejaVuSerifCondensed-Bold.ttf"}, {"DejaVuSerif-BoldItalic.ttf", "DejaVuSerifCondensed-BoldItalic.ttf"}}};
    static const char* mono[2][2] = {{"DejaVuSansMono.ttf", "DejaVuSansMono-Oblique.ttf"},
                                     {"DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf"}};
    // The mono table has no condensed column, so that flag is ignored for this family.
    if (family == 2) return mono[bold][italic];
    return (family == 1 ? serif : sans)[bold][italic][condensed];
}

struct Library {
    // Covers FreeType as well as the maps: a face has one current size and one glyph slot, which a
    // second thread would overwrite.
    std::mutex lock;
    FT_Library ft = nullptr;
    std::map<std::string, FT_Face> faces;
    // Setting a size runs the face's hinting program again, and every measure and draw asks
    // for the same few glyphs: sizes set, advances and small rendered glyphs are kept.
    std::map<FT_Face, int> sizeSet;
    // A value of -1 marks a character that failed to load, so it is not tried again.
    std::map<std::tuple<FT_Face, int, UInt8>, int> advances;
    std::map<std::tuple<FT_Face, int, UInt8>, Glyph> glyphs;
    std::map<std::pair<FT_Face, int>, FaceMetrics> metrics;
};

// Glyphs up to this size are kept (a few kilobytes each); the kept glyphs are dropped when
// there are this many.
constexpr int kKeptGlyphSize = 96;
// Reaching the limit empties the whole cache; glyphs already handed out are copies and are
// unaffected.
constexpr size_t kKeptGlyphs = 4096;

// The caller holds the lock. Sizes must be set through here, or sizeSet would no longer match the
// face and a needed change would be skipped.
void SetSize(Library& lib, FT_Face face, int size)
{
    auto it = lib.sizeSet.find(face);
    if (it != lib.sizeSet.end() && it->second == size)
        return;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    lib.sizeSet[face] = size;
}

Library& Lib()
{
    static Library lib;
    static std::once_flag once;
    std::call_once(once, [] {
        // With no library LoadFace returns null, and requests then answer with defaults and zero
        // advances.
        if (FT_Init_FreeType(&lib.ft) != 0) lib.ft = nullptr;
    });
    return lib;
}

// Loaded once per process; VELMORA_FONT_DIR may name another folder of DejaVu files.
FT_Face LoadFace(const std::string& file)
{
    Library& lib = Lib();
    if (!lib.ft) return nullptr;
    auto it = lib.faces.find(file);
    if (it != lib.faces.end()) return it->second;
    FT_Face face = nullptr;
    std::vector<std::string> dirs;
    // The named folder is searched first and the system one after it, so a file missing from the
    // first can still be found.
    if (const char* env = std::getenv("VELMORA_FONT_DIR")) dirs.emplace_back(env);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + file;
        if (FT_New_Face(lib.ft, path.c_str(), 0, &face) == 0) break;
        face = nullptr;
    }
    // A failure is stored as null too, so a missing file is searched for once and not on each
    // request.
    lib.faces[file] = face;
    return face;
}

const UInt16 kHighRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

UInt32 MacRomanToUnicode(UInt8 c)
{
    // ASCII maps to itself and the table starts at 0x80: 0x8A is entry 10, which is 0x00E4.
    return c < 0x80 ? c : kHighRoman[c - 0x80];
}

const FontEntry* FindFont(SInt16 id)
{
    for (const FontEntry& f : kFonts)
        if (f.id == id) return &f;
    return nullptr;
}

const FontEntry* FindFontByName(const std::string& name)
{
    for (const FontEntry& f : kFonts)
        if (strcasecmp(f.name, name.c_str()) == 0) return &f;
    return nullptr;
}

FontRequest::FontRequest(SInt16 font, SInt16 size, UInt8 face)
{
    // Zero or less means 12 points, and larger sizes stop at 1000.
    m_size = size <= 0 ? 12 : std::min<int>(size, 1000);
    m_style = face;
    const FontEntry* entry = FindFont(font);
    if (!entry) entry = FindFont(applFont);
    bool isBold = face & ::bold, isItalic = face & ::italic, isCondensed = face & ::condense;
    bool cut = isCondensed && entry->family != 2;  // a condensed cut exists for sans and serif
    // Mono has no narrow file, so a condensed style takes one pixel off each advance instead.
    if (isCondensed && !cut) m_extra -= 1;
    // The styles add up: outline with shadow widens each advance by 3 pixels, and extend brings
    // that to 4.
    if (face & ::extend) m_extra += 1;
    if (face & ::outline) m_extra += 1;
    if (face & ::shadow) m_extra += 2;
    std::lock_guard<std::mutex> guard(Lib().lock);
    m_face = LoadFace(FaceFile(entry->family, isBold, isItalic, cut));
}

FaceMetrics FontRequest::Metrics() const
{
    FaceMetrics m;
    if (!m_face) return m;
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    FT_Face face = static_cast<FT_Face>(m_face);
    auto key = std::make_pair(face, m_size);
    auto it = lib.metrics.find(key);
    if (it == lib.metrics.end()) {
        SetSize(lib, face, m_size);
        const FT_Size_Metrics& s = face->size->metrics;
        FaceMetrics f;
        // FreeType gives 64ths of a pixel, and adding 63 rounds up: 705 becomes 768 and then 12.
        // The descender is negative below the baseline, so it is negated first.
        f.ascent = int((s.ascender + 63) >> 6);
        f.descent = int((-s.descender + 63) >> 6);
        f.leading = std::max(0, int((s.height + 32) >> 6) - f.ascent - f.descent);
        f.widMax = int((s.max_advance + 63) >> 6);
        it = lib.metrics.emplace(key, f).first;
    }
    m = it->second;
    // Added to the copy and not the cached entry, which other styles of the same face and size
    // share. A negative extra does not narrow the maximum.
    m.widMax += std::max(0, m_extra);
    return m;
}

int FontRequest::Advance(UInt8 c) const
{
    if (!m_face) return 0;
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    FT_Face face = static_cast<FT_Face>(m_face);
    auto key = std::make_tuple(face, m_size, c);
    auto it = lib.advances.find(key);
    if (it == lib.advances.end()) {
        SetSize(lib, face, m_size);
        // Adding 32 rounds to the nearest pixel: 475 64ths, about 7.4, gives 7.
        int advance = FT_Load_Char(face, MacRomanToUnicode(c), FT_LOAD_DEFAULT) != 0
                          ? -1
                          : int((face->glyph->advance.x + 32) >> 6);
        it = lib.advances.emplace(key, advance).first;
    }
    // A narrowing style cannot push the advance below zero.
    return it->second < 0 ? 0 : std::max(0, it->second + m_extra);
}

Glyph FontRequest::Render(UInt8 c) const
{
    Glyph g;
    if (!m_face) return g;
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    FT_Face face = static_cast<FT_Face>(m_face);
    auto key = std::make_tuple(face, m_size, c);
    auto kept = lib.glyphs.find(key);
    if (kept != lib.glyphs.end()) {
        g = kept->second;
    } else {
        SetSize(lib, face, m_size);
        // A failed glyph is not cached, so it is tried again next time.
        if (FT_Load_Char(face, MacRomanToUnicode(c), FT_LOAD_RENDER) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        // Copied row by row because FreeType's rows may be padded, while coverage is packed at
        // exactly width bytes a row.
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(g.coverage.data() + size_t(y) * size_t(g.width),
                        slot->bitmap.buffer + ptrdiff_t(y) * slot->bitmap.pitch, size_t(g.width));
        if (m_size <= kKeptGlyphSize) {
            if (lib.glyphs.size() >= kKeptGlyphs) lib.glyphs.clear();
            // Stored before the style's extra is added; otherwise a later request with another
            // style would get the wrong advance.
            lib.glyphs.emplace(key, g);
        }
    }
    g.advance = std::max(0, g.advance + m_extra);
    return g;
}

}  // namespace qd
