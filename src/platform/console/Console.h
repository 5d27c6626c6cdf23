#pragma once

// What a command-line program needs of the console it writes to.

#include <cstddef>

// Sets up the standard streams before anything is written: a closed pipe becomes a failed write
// to report rather than a signal that ends the program unseen, and a console shows UTF-8 text
// as such.
void PrepareStandardStreams();

// The terminal columns a printable character takes: 2 for East Asian wide characters and emoji,
// 0 for combining marks, else 1.
std::size_t TerminalColumns(char32_t c);
