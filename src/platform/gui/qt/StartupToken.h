#pragma once

// The launcher's startup notification. A launcher that starts the program says which start it is
// waiting for (and shows a busy pointer until the program's window appears): in DESKTOP_STARTUP_ID
// on X11, in XDG_ACTIVATION_TOKEN on Wayland, where the same text is also the token that lets the
// window take the focus. Some desktops hand DESKTOP_STARTUP_ID on Wayland too (GNOME does), which
// the toolkit's Wayland platform does not read; there it is taken as the activation token.
// Internal to src/platform/gui.

// Before the toolkit starts: on a Wayland session without XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID
// becomes it.
void AdoptStartupIdAsActivationToken();
// Once the toolkit has chosen its platform: the variable it does not read is removed, so that
// programs started from here (the browser) do not inherit a token that was not theirs.
void DropUnusedStartupToken(bool wayland);
