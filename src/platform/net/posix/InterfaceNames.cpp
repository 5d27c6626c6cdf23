/*
 * The POSIX help text for the --interface option and a usage example, which names lo, the loopback
 * interface.
 */
#include "platform/net/InterfaceNames.h"

std::string_view InterfaceOptionHelp() {
    return "  -i, --interface NAME   probe exactly this interface (repeatable; in the order given,\n"
           "                         virtual interfaces such as lo included). Without it, every\n"
           "                         physical adapter is probed. A name given twice is probed once.\n";
}

std::string_view InterfaceExample() {
    return "Example, safe on any machine: quellmark-scan --interface lo\n";
}
