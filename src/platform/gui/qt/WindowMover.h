#pragma once

// Moving a top-level window with the pointer (the caption drag). The compositor's own move on
// Wayland; elsewhere the window follows the pointer while the left button is held.
// Internal to src/platform/gui.

class QWidget;

void StartWindowMove(QWidget* window);

// The compositor's move keeps the left button's release to itself: until the next press the
// button counts as up, whatever the pointer events that come after the move say of it.
bool LeftButtonReleasedByMove();
void NoteLeftButtonPress();
// Tests: as after the compositor's move.
void NoteCompositorMoveForTesting();
