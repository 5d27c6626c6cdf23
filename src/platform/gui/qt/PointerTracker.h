#pragma once

// Where the pointer is, as far as this program's own windows know. Every pointer event that any
// of its widgets receives (moves, presses, entering) leaves its position here, and leaving a
// top-level window says the pointer is outside them all. On a display system that tells a program
// nothing about a pointer outside its windows (Wayland) this is the only answer that is never
// stale.
// Internal to src/platform/gui.

#include <QPoint>
#include <optional>

namespace pointer_tracker {

// Starts watching the application's pointer events; later calls do nothing.
void Install();
// The pointer's global position while it is over one of the program's windows; nullopt when it
// has left them (or has not entered one yet).
std::optional<QPoint> PositionOverOwnWindows();
// The position known so far no longer holds (a window came back from hidden or minimised: the
// pointer may have gone anywhere meanwhile); the next pointer event tells it again.
void Forget();
// Whether the display system can tell where the pointer is outside the program's windows.
bool CanQueryGlobalPosition();

// Tests: behave as on a display system that cannot tell (false) or as the real one (true).
void SetGlobalQueryForTesting(bool available);

} // namespace pointer_tracker
