// Test harness only: holds the Wine desktop of the tests' shared display for the whole run
// (scripts/wine-gui-display.sh). Wine closes a desktop a second after the last program using it
// ends, and the next program starts it again; the desktop's process, started by a test program,
// holds that program's output open until it closes, which CTest waits for. This program uses the
// desktop and makes no window; the run's end stops it with the Wine server.
#include <windows.h>

#include <cstdio>

int main() {
    ::GetDesktopWindow();
    // The script that started it waits for this before the tests begin.
    std::puts("ready");
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}
