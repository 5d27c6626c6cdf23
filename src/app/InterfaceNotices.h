#pragma once

// Start-up notices about the interfaces named on the command line.

#include <cstdio>
#include <string>
#include <vector>

class AdapterSource;

// Says on `out` which of the named interfaces has no IPv4 address, in quellmark-scan's words: the
// window would otherwise stay empty without a word why. The program goes on (an address may come
// before the next scan). Nothing is said when no interface was named.
void ReportInterfacesWithoutIpv4(AdapterSource& source, const std::vector<std::string>& named,
                                 std::FILE* out);
