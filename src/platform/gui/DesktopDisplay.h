#pragma once

// Whether a desktop display answers, found without starting the toolkit: a connect to the
// display server's socket, as the toolkit would make it, closed at once. It lets a program do
// work that only makes sense with a window (and that should not wait for the toolkit's start)
// before the toolkit opens the display.
//
// The platform the toolkit is told to use (QT_QPA_PLATFORM, a list separated by ';') decides
// which servers count; without one, a Wayland compositor or an X server. A platform that needs no
// desktop display (offscreen and the like) answers. An X display on another host (ssh forwarding)
// is taken to answer: only the toolkit can find out. A false answer is never wrong about a local
// display that works; a true one can be, rarely (a server that then refuses the client).

#include <functional>

using EnvironmentReader = std::function<const char*(const char*)>;

bool DesktopDisplayAnswers(const EnvironmentReader& environment);
bool DesktopDisplayAnswers();
