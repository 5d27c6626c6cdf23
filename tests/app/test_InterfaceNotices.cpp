// At start the desktop program says which of the interfaces it was told to use has no IPv4
// address, in the words quellmark-scan uses for it.
#include "FakeNetwork.h"
#include "app/InterfaceNotices.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Report(FakeAdapterSource& source, const std::vector<std::string>& named) {
    // A temporary file, read back: the C library of every target has one.
    FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    ReportInterfacesWithoutIpv4(source, named, out);
    std::rewind(out);
    std::string result;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        result.push_back(static_cast<char>(c));
    }
    std::fclose(out);
    return result;
}

} // namespace

TEST(InterfaceNotices, NamedInterfacesWithoutAnIpv4AddressAreReported) {
    FakeAdapterSource source;
    source.Adapters = {MakeNetAdapter("eth0", {{"192.0.2.5", "255.255.255.0"}}),
                       MakeNetAdapter("wlan0", {{"0.0.0.0", "0.0.0.0"}}), MakeNetAdapter("usb0", {})};
    EXPECT_EQ(Report(source, {"eth0", "wlan0", "usb0"}),
              "quellmark: wlan0: skipped, it has no IPv4 address\n"
              "quellmark: usb0: skipped, it has no IPv4 address\n");
    // Every adapter with an address: nothing to say. Nothing named: the program chose the
    // adapters itself and says nothing either.
    source.Adapters = {MakeNetAdapter("eth0", {{"192.0.2.5", "255.255.255.0"}})};
    EXPECT_EQ(Report(source, {"eth0"}), "");
    source.Adapters = {MakeNetAdapter("wlan0", {{"0.0.0.0", "0.0.0.0"}})};
    EXPECT_EQ(Report(source, {}), "");
}
