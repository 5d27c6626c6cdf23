#include "platform/net/posix/LinuxAdapterSource.h"

#include "platform/net/Ipv4Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stacks deeper than this (a VLAN on a bond on a bridge ...) are not followed: it also ends a
// loop of links in a broken tree.
constexpr int kMaxStackDepth = 4;

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string Trim(std::string text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::array<std::uint8_t, 8> ParseHardwareAddress(const std::string& text) {
    std::array<std::uint8_t, 8> bytes{};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (count < bytes.size() && pos < text.size()) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str() + pos, &end, 16);
        if (end == text.c_str() + pos || value > 0xFF)
            break;
        bytes[count++] = static_cast<std::uint8_t>(value);
        pos = static_cast<std::size_t>(end - text.c_str());
        if (pos >= text.size() || text[pos] != ':')
            break;
        ++pos;
    }
    return bytes;
}

// The tree is read with plain system calls throughout: the C++ library's file-system and stream
// classes would bring in code and locale set-up the program uses for nothing else.

std::string Join(const std::string& dir, const std::string& name) {
    return dir + "/" + name;
}

// Whether the path names something, links followed.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The last component of where a symbolic link points; empty when it is no link or points at a
// directory path ending in a slash.
std::string LinkTargetName(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return {};
    const std::string_view text(target, static_cast<std::size_t>(length));
    const std::size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// The names in a directory, "." and ".." left out. An error while listing (the directory vanishing
// under us, as an interface going away does in sysfs) ends the list where it is.
std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr)
        return names;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(stream);
    return names;
}

// What a file holds; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return content;
}

// The lines of a text, without their line breaks; a last line without one still counts.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The words of a line, split at runs of white space.
std::vector<std::string> Fields(std::string_view line) {
    constexpr std::string_view kSpace = " \t\r\v\f";
    std::vector<std::string> fields;
    for (std::size_t start = line.find_first_not_of(kSpace); start != std::string_view::npos;) {
        const std::size_t end = line.find_first_of(kSpace, start);
        fields.emplace_back(line.substr(start, end - start));
        start = end == std::string_view::npos ? end : line.find_first_not_of(kSpace, end);
    }
    return fields;
}

} // namespace

LinuxAdapterSource::LinuxAdapterSource() : LinuxAdapterSource(Options{}) {}

namespace {

LinuxAdapterSource::Options NamedInterfaces(std::vector<std::string> interfaces) {
    LinuxAdapterSource::Options options;
    options.Interfaces = std::move(interfaces);
    return options;
}

} // namespace

LinuxAdapterSource::LinuxAdapterSource(std::vector<std::string> interfaces) : LinuxAdapterSource(NamedInterfaces(std::move(interfaces))) {}

LinuxAdapterSource::LinuxAdapterSource(Options options) : m_options(std::move(options)) {
    if (!m_options.ListAddresses)
        m_options.ListAddresses = ListInterfaceAddresses;
    // A name given twice is one interface: probing it twice would only fail the second bind.
    std::vector<std::string> unique;
    for (std::string& name : m_options.Interfaces) {
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(std::move(name));
    }
    m_options.Interfaces = std::move(unique);
}

std::vector<NetAdapter> LinuxAdapterSource::ListAdapters() {
    std::vector<std::string> names;
    if (m_options.Interfaces.empty()) {
        names = PhysicalInterfacesByIndex();
    } else {
        for (const auto& name : m_options.Interfaces) {
            if (InterfaceExists(name))
                names.push_back(name);
        }
    }
    const auto addresses = m_options.ListAddresses();
    std::vector<NetAdapter> adapters;
    adapters.reserve(names.size());
    for (const auto& name : names)
        adapters.push_back(MakeAdapter(name, addresses));
    return adapters;
}

std::vector<std::string> LinuxAdapterSource::MissingInterfaces() const {
    std::vector<std::string> missing;
    for (const auto& name : m_options.Interfaces) {
        if (!InterfaceExists(name))
            missing.push_back(name);
    }
    return missing;
}

bool LinuxAdapterSource::InterfaceExists(const std::string& name) const {
    return IsPlainName(name) && IsDirectory(Join(m_options.SysfsNetRoot, name));
}

bool LinuxAdapterSource::IsPhysical(const std::string& name) const {
    return IsPhysicalBelow(name, 0);
}

bool LinuxAdapterSource::IsPhysicalBelow(const std::string& name, int depth) const {
    if (!IsPlainName(name) || depth > kMaxStackDepth)
        return false;
    const std::string dir = Join(m_options.SysfsNetRoot, name);
    if (Exists(Join(dir, "device")))
        return true;
    // A bridge lists its ports under brif/; bonds, VLANs and bridges link what lies beneath them
    // as lower_NAME.
    for (const std::string& port : ListDirectory(Join(dir, "brif"))) {
        if (IsPhysicalBelow(port, depth + 1))
            return true;
    }
    for (const std::string& file : ListDirectory(dir)) {
        if (file.rfind("lower_", 0) == 0 && IsPhysicalBelow(file.substr(6), depth + 1))
            return true;
    }
    return false;
}

std::vector<std::string> LinuxAdapterSource::PhysicalInterfacesByIndex() const {
    std::vector<std::pair<long, std::string>> found;
    for (const std::string& name : ListDirectory(m_options.SysfsNetRoot)) {
        if (!IsPhysical(name))
            continue;
        const std::string index = ReadAttribute(name, "ifindex");
        found.emplace_back(index.empty() ? 0x7FFFFFFF : std::strtol(index.c_str(), nullptr, 10), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& item : found)
        names.push_back(std::move(item.second));
    return names;
}

NetAdapter LinuxAdapterSource::MakeAdapter(const std::string& name,
                                           const std::vector<InterfaceAddressRecord>& addresses) const {
    NetAdapter adapter;
    adapter.Name = name;
    adapter.Description = DescriptionOf(name);
    adapter.Gateway = GatewayOf(name);
    adapter.PhysicalAddress = ParseHardwareAddress(ReadAttribute(name, "address"));
    for (const auto& record : addresses) {
        if (record.InterfaceName == name)
            adapter.Addresses.push_back({record.Address, record.Mask});
    }
    if (adapter.Addresses.empty())
        adapter.Addresses.push_back({"0.0.0.0", "0.0.0.0"});
    return adapter;
}

std::string LinuxAdapterSource::DescriptionOf(const std::string& name) const {
    // The driver's name says most (e1000e, iwlwifi, r8169); a bridge or VLAN tells its kind.
    const std::string driver =
        LinkTargetName(Join(Join(Join(m_options.SysfsNetRoot, name), "device"), "driver"));
    if (!driver.empty())
        return driver;
    const std::string uevent = ReadAttribute(name, "uevent");
    for (const std::string_view line : Lines(uevent)) {
        if (line.rfind("DEVTYPE=", 0) == 0 && line.size() > 8)
            return Trim(std::string(line.substr(8)));
    }
    return name;
}

std::string LinuxAdapterSource::GatewayOf(const std::string& name) const {
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the addresses are the
    // in_addr values printed as host-order hex, so parsing them back gives s_addr unchanged.
    const std::string table = ReadWholeFile(m_options.RouteTablePath);
    const std::vector<std::string_view> lines = Lines(table);
    for (std::size_t i = 1; i < lines.size(); ++i) { // after the header
        const std::vector<std::string> fields = Fields(lines[i]);
        if (fields.size() < 8)
            continue;
        const std::string& iface = fields[0];
        const std::string& destination = fields[1];
        const std::string& gateway = fields[2];
        const std::string& flags = fields[3];
        const std::string& mask = fields[7];
        const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        constexpr unsigned long kRouteUp = 0x1, kRouteGateway = 0x2;
        if (iface != name || std::strtoul(destination.c_str(), nullptr, 16) != 0 ||
            std::strtoul(mask.c_str(), nullptr, 16) != 0 ||
            (flagBits & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway))
            continue;
        return FormatIpv4(static_cast<std::uint32_t>(std::strtoul(gateway.c_str(), nullptr, 16)));
    }
    return {};
}

std::string LinuxAdapterSource::ReadAttribute(const std::string& name, const std::string& attribute) const {
    return Trim(ReadWholeFile(Join(Join(m_options.SysfsNetRoot, name), attribute)));
}
