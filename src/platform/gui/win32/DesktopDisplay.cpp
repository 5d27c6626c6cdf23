#include "platform/gui/DesktopDisplay.h"

// A Windows program always has its session's desktop to show windows on; the environment
// variables that choose a display elsewhere mean nothing here.
bool DesktopDisplayAnswers(const EnvironmentReader&) {
    return true;
}

bool DesktopDisplayAnswers() {
    return true;
}
