#pragma once

// The launcher's startup notification on X11. A launcher that starts the program shows that a start
// is under way (a busy pointer, a task entry that waits) until the program says it is complete, by
// the id the launcher gave it. The toolkit says so when the first window of a start appears. A
// second start that only has the running copy bring its window forward opens no window of its own,
// so the running copy completes it with the id the second start handed over.
// Internal to src/platform/shell.

#include <string>
#include <string_view>

// On X11: the "remove" message of the freedesktop startup-notification protocol for id, sent to
// the root window as the toolkit's own are. Elsewhere nothing (on Wayland the same text is an
// activation token, spent when the window is activated with it).
void CompleteStartupNotification(std::string_view id);

// The message's text: the id quoted, with its quotes and backslashes escaped.
std::string StartupRemoveMessage(std::string_view id);
