#pragma once

// How people name this platform's network adapters, for the command-line programs' help: the
// lines that explain --interface NAME (indented as a usage text's option lines are), and an
// example command line that names one.

#include <string_view>

std::string_view InterfaceOptionHelp();
std::string_view InterfaceExample();
