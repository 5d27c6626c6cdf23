#pragma once

// The launcher's startup notification. A launcher that starts the program says which start it is
// waiting for (and shows a busy pointer until the program's window appears): in DESKTOP_STARTUP_ID
// on X11, in XDG_ACTIVATION_TOKEN on Wayland, where the same text is also the token that lets the
// window take the focus. Some desktops hand DESKTOP_STARTUP_ID on Wayland too (GNOME does), which
// the toolkit's Wayland platform does not read; there it is taken as the activation token.
// Internal to the platform layer.

#include <string>

// Before the toolkit starts: on a Wayland session without XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID
// becomes it.
void AdoptStartupIdAsActivationToken();
// The launcher's id of this start, as it was before the toolkit started (XDG_ACTIVATION_TOKEN, else
// DESKTOP_STARTUP_ID; empty for none). The toolkit's X11 platform takes DESKTOP_STARTUP_ID away
// when it starts; a second start still hands the id to the running copy.
const std::string& StartupIdOfThisStart();
// Once the toolkit has chosen its platform: the variable it does not read is removed, so that
// programs started from here (the browser) do not inherit a token that was not theirs.
void DropUnusedStartupToken(bool wayland);
// Once the toolkit has started on Wayland: the window asks for activation only when the program
// brings it forward, not each time the focus moves between its controls. The toolkit asks the
// compositor for a fresh activation token at every such move and spends it when it arrives; GNOME
// counts each token as a launch in progress, with a busy pointer, and one that is never spent
// (the program ended or hid its window meanwhile, as a click on its close or minimise button does)
// keeps the pointer busy for 15 s. The window has the focus already when the focus moves inside it.
void KeepActivationRequestsExplicit();
