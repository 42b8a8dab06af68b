// What tests and tools see of QuickDraw beyond the Mac calls: screenshots and the cursor.
#pragma once

#include "platform/quickdraw/QDCursors.h"
#include "platform/quickdraw/QDTypes.h"

#include <string>
#include <vector>

namespace qdtest {

// The port's pixels (its port rectangle) as an 8-bit RGB PNG, written to a temporary name and
// renamed. Answers noErr, paramErr for a bad port, ioErr when the file cannot be written.
OSErr WritePortPNG(CGrafPtr port, const std::string& path);
// The port's pixels (its port rectangle) as packed 8-bit R, G, B.
std::vector<UInt8> PortRGB(CGrafPtr port, int* width, int* height);

enum class CursorKind { Arrow, Custom, Theme };
struct CursorState {
    CursorKind kind = CursorKind::Arrow;
    Cursor custom{};            // the last SetCursor image
    ThemeCursor theme = 0;      // the last SetThemeCursor
    UInt32 animationStep = 0;
    int hideLevel = 0;          // HideCursor adds one, ShowCursor takes one (never below 0)
    bool obscured = false;      // until the next cursor change or ShowCursor
    int changes = 0;            // cursor changes since the last reset
};
CursorState CurrentCursor();
void ResetCursorState();

// Port buffer flushes seen by QDFlushPortBuffer.
int FlushCount(CGrafPtr port);

}  // namespace qdtest
