#pragma once

// The system refuses to delete a bitmap that is selected into a context and keeps it until the
// process ends. A bitmap of this layer that goes while a context of the layer still holds it is
// first put out of that context (which then draws nowhere, as a new one does).
// Internal to src/platform/gdi.

#include <windows.h>

void DeselectBitmapFromContexts(HGDIOBJ bitmap);
