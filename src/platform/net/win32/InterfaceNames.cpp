/*
 * Gives the Windows wording of the interface option's help and a usage example, as fixed text.
 */
#include "platform/net/InterfaceNames.h"

std::string_view InterfaceOptionHelp() {
    // Continuation lines are indented to the description column, and the text ends in a line end.
    return "  -i, --interface NAME   probe exactly this adapter, named by its connection name\n"
           "                         (\"Ethernet\"), its description or its GUID (repeatable; in\n"
           "                         the order given, virtual adapters included). Without it,\n"
           "                         every physical adapter is probed. An adapter named twice is\n"
           "                         probed once.\n";
}

std::string_view InterfaceExample() {
    return "Example: quellmark-scan --interface Ethernet --json\n";
}
