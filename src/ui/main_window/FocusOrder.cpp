/*
 * Maps focus stops to rows, steps Tab or Shift+Tab around the ring of minimise, close, rows and
 * rescan while skipping a disabled rescan, and finds the smallest scroll that brings a row into
 * view.
 */
#include "ui/main_window/FocusOrder.h"

#include "ui/main_window/RowModel.h"

int StopRow(int stop, int rowCount) {
    const int row = stop - kStopFirstRow;
    return row >= 0 && row < rowCount ? row : -1;
}

int NextFocusStop(int current, int rowCount, bool rescanEnabled, bool backwards) {
    const int count = RescanStop(rowCount) + 1;
    int stop = current;
    if (stop < 0 || stop >= count) {
        // Seeding one past either end makes the first step land on an end: with three rows, count
        // is 6, so Shift+Tab from -1 starts at 6 and reaches 5, the rescan stop.
        stop = backwards ? count : -1;
    }
    // At most one stop (rescan) is skipped, so two moves always land.
    for (int tries = 0; tries < 2; ++tries) {
        stop = backwards ? (stop - 1 + count) % count : (stop + 1) % count;
        if (stop != RescanStop(rowCount) || rescanEnabled)
            return stop;
    }
    return stop;
}

int FirstVisibleShowing(int row, int firstVisible) {
    if (row < firstVisible)
        return row;
    // A row below the view becomes its last visible row: row 15 with first 0 gives 6.
    if (row > firstVisible + kVisibleRowCount - 1)
        return row - (kVisibleRowCount - 1);
    return firstVisible;
}
