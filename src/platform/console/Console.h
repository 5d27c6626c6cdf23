#pragma once

// What a command-line program needs of the console it writes to.

#include <cstddef>
#include <string>
#include <vector>

// Sets up the standard streams before anything is written: a closed pipe becomes a failed write
// to report rather than a signal that ends the program unseen, and a console shows UTF-8 text
// as such.
void PrepareStandardStreams();

// The terminal columns a printable character takes: 2 for East Asian wide characters and emoji,
// 0 for combining marks, else 1.
std::size_t TerminalColumns(char32_t c);

// The program's arguments in UTF-8, as argc and argv. On Windows the narrow argv is in the ANSI
// code page and loses every character outside it (an adapter's localised name), so they are read
// again from the wide command line; elsewhere they are argv as given.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int Count() const { return static_cast<int>(m_arguments.size()); }
    char** Values() { return m_values.data(); }

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_values; // m_arguments' texts, then a null pointer, as argv ends
};

// A program without a console of its own (the desktop program on Windows) writes its messages to
// the console of the command prompt that started it, when there is one and its standard streams
// were not redirected elsewhere. Nothing to do where every program has its standard streams.
void UseParentConsole();
