// Font numbers and names onto DejaVu faces, and rasterised glyphs through FreeType.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qd {

struct Glyph {
    int advance = 0;                 // whole pixels
    int left = 0, top = 0;           // bitmap origin from the pen, top above the baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;   // width * rows, 0..255
};

struct FaceMetrics {
    int ascent = 0, descent = 0, leading = 0, widMax = 0;
};

// Style bits of QuickDraw pick a face; a font that cannot be loaded answers false.
class FontRequest {
public:
    FontRequest(SInt16 font, SInt16 size, UInt8 face);
    bool Valid() const { return m_face != nullptr; }
    int Size() const { return m_size; }
    UInt8 Style() const { return m_style; }
    // Extra pixels each character gains from synthesised styles (condense on a face without a
    // condensed cut, extend, outline, shadow).
    int StyleExtra() const { return m_extra; }
    FaceMetrics Metrics() const;
    Glyph Render(UInt8 macRomanChar) const;   // rendered glyph (coverage filled)
    int Advance(UInt8 macRomanChar) const;    // advance only

private:
    void* m_face = nullptr;  // FT_Face
    int m_size = 12;
    UInt8 m_style = 0;
    int m_extra = 0;
};

struct FontEntry {
    SInt16 id;
    const char* name;
    int family;  // 0 sans, 1 serif, 2 mono
};
const FontEntry* FindFont(SInt16 id);
const FontEntry* FindFontByName(const std::string& name);
UInt32 MacRomanToUnicode(UInt8 c);

}  // namespace qd
