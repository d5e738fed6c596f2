// The 3-D drawing shared by every bitmap control: raised, sunken and default keys, the
// etched frame of a group, and the measuring of a caption.
//
// Lines are one pixel wide and drawn from point to point (the end point is not painted);
// white and black come from the stock pens, dark grey is RGB(128, 128, 128). Each box's
// interior is filled with the brush selected in the device context at the time of the call.
#pragma once

#include <windows.h>

#include "classlib/geometry.h"

// The dark grey of disabled captions, key shadows and frame lines.
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
// The light grey of the dialog face.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

void DrawRaisedBox(HDC hdc, int left, int top, int right, int bottom);
void DrawSunkenBox(HDC hdc, int left, int top, int right, int bottom);
// The raised key of the default button: a black outline round a raised box.
void DrawDefaultBox(HDC hdc, int left, int top, int right, int bottom);
// The etched frame of a group: a dark grey groove with a white highlight.
void DrawEtchedFrame(HDC hdc, int left, int top, int right, int bottom);

// The width and height that the text takes when DrawText breaks it into lines within
// nWidthLimit pixels (DT_CALCRECT | DT_WORDBREAK in the DC's current font).
CSize MeasureCaption(HDC hdc, LPCSTR lpszText, int nWidthLimit);

// Busy-waits nMilliseconds on the platform clock, dispatching nothing.
void WaitMilliseconds(DWORD nMilliseconds);
// For loops that watch the clock or the queue without waiting: lets the clock of a
// headless run move on by a millisecond (nothing on the wall clock).
void LetClockMove();
