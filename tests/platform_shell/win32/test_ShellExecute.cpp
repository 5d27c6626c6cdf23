// Opening an address: the desktop's handler gets it as one argument, every character as it was
// (Wine's browser stand-in hands it to xdg-open with a "/" added after a bare host).
#include "platform/shell/Shell.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The fake xdg-open's log (a Unix name, which this process reaches through Wine's Z: drive).
// Emptied first; the tests that use it run one at a time.
class FakeHandlerLog {
public:
    FakeHandlerLog() : m_path(std::string("Z:") + FAKE_OPEN_LOG) {
        std::replace(m_path.begin(), m_path.end(), '/', '\\');
        ::DeleteFileA(m_path.c_str());
    }

    // Only Wine maps the Unix file system to a drive, and only it runs xdg-open.
    static bool Reachable() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

    // What the handler wrote once it ran (two lines: the argument count and the first argument).
    std::string WaitForEntry() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream file(m_path);
            std::stringstream text;
            text << file.rdbuf();
            const std::string entry = text.str();
            if (std::count(entry.begin(), entry.end(), '\n') >= 2) {
                return entry;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

private:
    std::string m_path;
};

TEST(ShellExecuteWin32, AnEmptyAddressIsNotFound) {
    EXPECT_EQ(ShellExecuteW(nullptr, u"open", u"", u"", u"", SW_SHOWNORMAL), 2);
}

struct AddressCase {
    const char* name;
    const char16_t* address;
    const char* received;
};

void PrintTo(const AddressCase& address, std::ostream* out) {
    *out << address.name;
}

class ShellExecuteAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ShellExecuteAddress, ReachesTheDesktopsHandlerAsOneUnchangedArgument) {
    FakeHandlerLog log;
    if (!log.Reachable()) {
        GTEST_SKIP() << "not under Wine: no fake handler to check";
    }
    EXPECT_GT(ShellExecuteW(nullptr, u"open", GetParam().address, u"", u"", SW_SHOWNORMAL), 32);
    EXPECT_EQ(log.WaitForEntry(), std::string("1\n") + GetParam().received + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ShellExecuteAddress,
    ::testing::Values(AddressCase{"BareHost", u"http://192.0.2.7", "http://192.0.2.7/"},
                      // What a device's text may bring along stays plain characters; the desktop
                      // escapes a space, as in any address.
                      AddressCase{"ShellCharacters", u"http://192.0.2.7/a?b=$(id)&c='d' e;f",
                                  "http://192.0.2.7/a?b=$(id)&c='d'%20e;f"}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(OpenAddressWin32, CallsBackOnlyWhenTheHandlerCannotStart) {
    int failures = 0;
    OpenAddress(u"", [&failures] { ++failures; });
    EXPECT_EQ(failures, 1);
    OpenAddress(u"no-such-scheme-quellmark:x", [&failures] { ++failures; });
    EXPECT_EQ(failures, 2);
}

} // namespace
