// The cursor. Nothing shows it on Linux; the state is kept so tests can read it (QDTestAPI.h).
#pragma once

#include "platform/quickdraw/QDTypes.h"

enum : SInt16 { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

using ThemeCursor = UInt32;
enum : ThemeCursor {
    kThemeArrowCursor = 0, kThemeCopyArrowCursor = 1, kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3, kThemeIBeamCursor = 4, kThemeCrossCursor = 5,
    kThemePlusCursor = 6, kThemeWatchCursor = 7, kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9, kThemePointingHandCursor = 10, kThemeCountingUpHandCursor = 11,
    kThemeCountingDownHandCursor = 12, kThemeCountingUpAndDownHandCursor = 13,
    kThemeSpinningCursor = 14, kThemeResizeLeftCursor = 15, kThemeResizeRightCursor = 16,
    kThemeResizeLeftRightCursor = 17, kThemeNotAllowedCursor = 18
};
enum : OSStatus { themeBadCursorIndexErr = -30565 };

void InitCursor();
void SetCursor(const Cursor* crsr);
CursHandle GetCursor(SInt16 cursorID);  // 'CURS' resource, or the built-in ones 1 to 4
OSStatus SetThemeCursor(ThemeCursor inCursor);
OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep);
void HideCursor();
void ShowCursor();
void ObscureCursor();
Cursor* GetQDGlobalsArrow(Cursor* arrow);
