// What the fake address handler recorded, read the same way on both backends (GuiTestSupport.h).
#include "GuiTestSupport.h"

#include <fstream>

namespace gui_test {

namespace {

// Wine's browser stand-in adds a '/' after a bare host ("http://192.0.2.7/") before it hands the
// address on; the program handed it without one, as it does on Linux.
[[maybe_unused]] std::string WithoutWinesSlash(std::string address) {
    const std::size_t scheme = address.find("://");
    if (scheme != std::string::npos && address.size() > scheme + 4 && address.back() == '/' &&
        address.find('/', scheme + 3) == address.size() - 1) {
        address.pop_back();
    }
    return address;
}

} // namespace

std::vector<std::string> FakeOpener::WaitForCall(std::chrono::milliseconds timeout) const {
    // The queue runs meanwhile: the program may hand the address on from its own loop.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(m_log) && std::chrono::steady_clock::now() < deadline) {
        RunMessagesFor(std::chrono::milliseconds(10));
    }
    std::vector<std::string> args;
    std::ifstream in(m_log);
    for (std::string line; std::getline(in, line);) {
        args.push_back(line);
    }
#ifdef _WIN32
    if (!args.empty()) {
        args.front() = WithoutWinesSlash(args.front());
    }
#endif
    return args;
}

bool FakeOpener::AnyCall() const {
    return std::filesystem::exists(m_log) || std::filesystem::exists(m_log.string() + ".part");
}

} // namespace gui_test
