/*
 * Builds an argv-style array of pointers into the UTF-8 argument strings this object keeps.
 */
#include "platform/console/Console.h"

#include "platform/console/CommandLineText.h"

Utf8Arguments::Utf8Arguments(int argc, char** argv) : m_arguments(CommandLineText(argc, argv)) {
    m_values.reserve(m_arguments.size() + 1);
    for (std::string& argument : m_arguments) {
        m_values.push_back(argument.data());
    }
    // A closing null pointer, as argv has, so Values()[Count()] is null.
    m_values.push_back(nullptr);
}
