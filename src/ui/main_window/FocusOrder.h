#pragma once

// The order in which Tab and Shift+Tab move the keyboard focus through the main window, in screen
// order: minimise, close, the connect button of every listed device from the first to the last,
// rescan; then around again. A row that is scrolled out of view is still a stop: reaching it
// scrolls the list so that it shows. Stops are numbered in that order; -1 is "no stop".

inline constexpr int kStopMinimise = 0;
inline constexpr int kStopClose = 1;
inline constexpr int kStopFirstRow = 2;

inline int RowStop(int row) {
    return kStopFirstRow + row;
}
inline int RescanStop(int rowCount) {
    return kStopFirstRow + rowCount;
}
// The row of a stop, or -1 for a stop that is no row.
int StopRow(int stop, int rowCount);

// The stop Tab (or Shift+Tab, backwards) moves to from `current` (-1: none yet, Tab starts at the
// first stop and Shift+Tab at the last). A disabled rescan button (while a scan runs) is skipped.
int NextFocusStop(int current, int rowCount, bool rescanEnabled, bool backwards);

// The first visible index that shows `row`, moving the list as little as possible.
int FirstVisibleShowing(int row, int firstVisible);
