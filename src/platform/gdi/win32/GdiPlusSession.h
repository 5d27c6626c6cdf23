#pragma once

// GDI+ is started once, the first time a picture needs it, and stays up for the process.
// Internal to src/platform/gdi.

// True when GDI+ is up.
bool EnsureGdiPlus();
