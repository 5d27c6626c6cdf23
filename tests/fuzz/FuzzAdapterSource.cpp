// The adapter inventory's readers over made-up sysfs attributes and route tables: no fault, every
// adapter has at least one address pair, and a gateway is empty or a dotted address.
//
// Input: the route table text, a NUL, then the attribute texts (ifindex, address, uevent of eth0,
// then of br0), each ended by a NUL. The tree itself is fixed: eth0 is physical, br0 bridges it,
// lo is virtual.
#include "platform/net/posix/LinuxAdapterSource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path MakeTree() {
    std::string pattern = (fs::temp_directory_path() / "qm-fuzz-sysfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    const fs::path root = pattern;
    fs::create_directories(root / "net" / "eth0" / "device");
    fs::create_directories(root / "net" / "br0" / "brif" / "eth0");
    fs::create_directories(root / "net" / "lo");
    return root;
}

const fs::path& Root() {
    static const fs::path root = MakeTree();
    static const struct Cleanup {
        ~Cleanup() { fs::remove_all(root); }
    } cleanup;
    return root;
}

std::string_view TakePart(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part;
}

void Write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = Root();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    Write(root / "route", TakePart(rest));
    for (const char* name : {"eth0", "br0"}) {
        for (const char* attribute : {"ifindex", "address", "uevent"})
            Write(root / "net" / name / attribute, TakePart(rest));
    }

    for (bool explicitList : {false, true}) {
        LinuxAdapterSource::Options options;
        options.SysfsNetRoot = (root / "net").string();
        options.RouteTablePath = (root / "route").string();
        if (explicitList)
            options.Interfaces = {"br0", "lo", "eth0", "missing"};
        options.ListAddresses = [] {
            return std::vector<InterfaceAddressRecord>{{"eth0", "192.168.1.10", "255.255.255.0"},
                                                       {"br0", "10.0.0.1", "255.0.0.0"}};
        };
        LinuxAdapterSource source(options);
        for (const NetAdapter& adapter : source.ListAdapters()) {
            if (adapter.Addresses.empty())
                std::abort();
            for (char c : adapter.Gateway) {
                if (c != '.' && (c < '0' || c > '9'))
                    std::abort();
            }
        }
    }
    return 0;
}
