#pragma once

// The backend's reading of the program's arguments as UTF-8 texts (see Utf8Arguments).

#include <string>
#include <vector>

std::vector<std::string> CommandLineText(int argc, char** argv);
