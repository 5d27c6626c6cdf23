// What the fake address handler recorded, read the same way on both backends (GuiTestSupport.h).
#include "GuiTestSupport.h"

#include <fstream>

namespace gui_test {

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
    return args;
}

bool FakeOpener::AnyCall() const {
    return std::filesystem::exists(m_log) || std::filesystem::exists(m_log.string() + ".part");
}

} // namespace gui_test
