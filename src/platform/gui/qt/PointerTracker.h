#pragma once

// Where the pointer is, as far as this program's own windows know. Every pointer event that any
// of its widgets receives (moves, presses, entering) leaves its position here, and leaving a
// top-level window says the pointer is outside them all. On a display system that tells a program
// nothing about a pointer outside its windows (Wayland) this is the only answer that is never
// stale.
//
// A window that comes back from hidden or minimised while the display system still answers that
// the pointer is where the program last saw it doubts that answer: Xwayland gives it while the
// pointer is over the compositor's own surfaces (a panel, a tray menu), and reports the pointer
// entering at the spot of the last click, with no motion after. Until the pointer really moves
// (or presses), a position that only repeats that spot counts as nowhere.
// Internal to src/platform/gui.

#include <QPoint>
#include <optional>

namespace pointer_tracker {

// Starts watching the application's pointer events; later calls do nothing.
void Install();
// The pointer's global position while it is over one of the program's windows; nullopt when it
// has left them (or has not entered one yet).
std::optional<QPoint> PositionOverOwnWindows();
// Where the pointer is, as well as the display system can tell: anywhere where it can be asked,
// else over the program's own windows; nullopt when not known (outside the windows on Wayland, or
// a repeat of the spot the pointer was last seen at before a window came back).
std::optional<QPoint> Position();
// A window showed: the pointer may be anywhere. The position known so far no longer holds; the
// next pointer event tells it again.
void Forget();
// A window came back from hidden or minimised: as Forget, and if the display system still answers
// that the pointer is where it was last seen, that spot is not believed until the pointer moves
// (or the display system answers another spot).
void ForgetUntilMoved();
// Whether a pointer event at this global position only repeats the spot the pointer was last seen
// at before a window came back (and the pointer has not moved since ForgetUntilMoved).
bool RepeatsForgottenSpot(QPoint global);
// Whether the display system can tell where the pointer is outside the program's windows.
bool CanQueryGlobalPosition();

// Tests: behave as on a display system that cannot tell (false) or as the real one (true).
void SetGlobalQueryForTesting(bool available);

} // namespace pointer_tracker
