#pragma once

// The number of files the process may have open at once. A desktop program opens many (the
// display connection, the session bus, the toolkit's wake-up pipes, fonts, pictures, sockets), and
// the toolkit's libraries end the process from inside when they run out. Like other long-lived
// programs, it raises its soft limit towards the hard one at start: up to 1024, which stays within
// what any select() user among the libraries can take.

// Raises the soft limit (never lowers it) and returns the one in force afterwards.
unsigned long RaiseOpenFileLimit();
