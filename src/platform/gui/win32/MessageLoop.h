#pragma once

// The thread's message loop, shared by the modal dialogs and the application: input messages go
// through the PreTranslateMessage chain first, the rest are dispatched. A quit request
// (WM_QUIT) ends the innermost loop and is passed on to the loops around it.

#include "platform/base/WinTypes.h"

// Runs until `done` turns true or a quit request comes; false when a quit request ended it.
bool RunMessageLoop(const bool& done);
// One message taken from the queue, handled as the loop handles it (input through the
// PreTranslateMessage chain).
void DispatchLoopMessage(MSG& msg);
// The exit code of the last quit request, 0 before any.
int LastQuitCode();
