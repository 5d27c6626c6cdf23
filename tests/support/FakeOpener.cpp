// What the fake address handler recorded, read the same way on both backends (GuiTestSupport.h).
#include "GuiTestSupport.h"

#include <fstream>
#include <thread>

namespace gui_test {

std::vector<std::string> FakeOpener::WaitForCall(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(m_log) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
