// Picture recording: what the bottlenecks hand to an open picture.
#pragma once

#include "platform/quickdraw/QDInternal.h"

#include <cstdint>
#include <vector>

namespace qd {

using Bytes = std::vector<uint8_t>;
inline void Put8(Bytes& b, unsigned v) { b.push_back(uint8_t(v)); }
inline void Put16(Bytes& b, unsigned v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
inline void Put32(Bytes& b, uint32_t v) { Put16(b, v >> 16); Put16(b, v & 0xFFFF); }
inline void PutPoint(Bytes& b, Point p) { Put16(b, uint16_t(p.v)); Put16(b, uint16_t(p.h)); }
inline void PutRect(Bytes& b, const Rect& r)
{
    Put16(b, uint16_t(r.top)); Put16(b, uint16_t(r.left));
    Put16(b, uint16_t(r.bottom)); Put16(b, uint16_t(r.right));
}
// A region as PICT data: size, bounding box, big-endian inversion points.
void PutRegion(Bytes& b, const RegionShape& shape);

// Each records the port's changed state first (clip, pen, colours, patterns, text).
void RecordShape(GrafPort* port, uint16_t opcode, const Bytes& payload, GrafVerb verb);
void RecordLine(GrafPort* port, Point from, Point to);
void RecordText(GrafPort* port, Point at, const uint8_t* text, int count);
void RecordBits(GrafPort* port, const BitMap* src, const Rect& srcRect, const Rect& dstRect,
                SInt16 mode, RgnHandle maskRgn);
void RecordComment(GrafPort* port, SInt16 kind, SInt16 size, Handle data);

}  // namespace qd
