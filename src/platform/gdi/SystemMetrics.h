#pragma once

// System colours, system metrics and the display's resolution. Colours come from the desktop's
// palette, screen sizes from the primary screen, so the program follows the user's theme.

#include "platform/gdi/GdiTypes.h"

class CBrush;

// On Windows GetSysColor is the system's own.
#if !defined(_WIN32)
// The colour of a COLOR_* role in the application palette; black for an unknown role.
COLORREF GetSysColor(int index);
// A process-wide solid brush of GetSysColor(index), refreshed on every call; never delete it.
// Null for an unknown role.
CBrush* GetSysColorBrush(int index);
// SM_CXSCREEN/SM_CYSCREEN: the primary screen; SM_CXFULLSCREEN/SM_CYFULLSCREEN: its available
// area (without panels and docks); SM_CYMENU: the height of a menu line. 0 for an unknown index.
int GetSystemMetrics(int index);
#else
// The screen's sizes in the layer's logical pixels (platform/gdi/win32/ScreenCoordinates.h), the
// other metrics as the system gives them. The system's own function keeps its name; this macro
// points the program's calls at the layer's, as <windows.h> points its names at their W versions.
// The layer's own code reaches the system's as (::GetSystemMetrics)(index).
int LogicalSystemMetrics(int index);
#define GetSystemMetrics(index) LogicalSystemMetrics(index)
#endif

// The display device as drawing contexts see it. Layout in this program is in pixels at 96 dots
// per inch, so that is what the display reports unless a test says otherwise.
class DisplayDevice {
public:
    static int LogPixelsX();
    static int LogPixelsY();
    // A true-colour surface never has a palette; a test may pretend otherwise.
    static bool IsPaletteDevice();

    // Test hooks: 0 restores the default resolution.
    static void SetResolutionForTesting(int dpiX, int dpiY);
    static void SetPaletteDeviceForTesting(bool palette);
};
