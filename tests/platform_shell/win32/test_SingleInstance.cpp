// One running copy per user: the named mutex tells a second copy apart, and its raise request
// reaches the first copy's onRaise, also from another process.
#include "platform/shell/SingleInstance.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr wchar_t kMarkerVariable[] = L"QUELLMARK_TEST_INSTANCE_MARKER";

// A marker of this test run alone, so parallel runs never meet.
std::u16string UniqueMarker(const char16_t* what) {
    const std::string pid = std::to_string(::GetCurrentProcessId());
    return std::u16string(what) + u"-" + std::u16string(pid.begin(), pid.end());
}

TEST(SingleInstanceWin32, TheSecondClaimInTheSessionLosesUntilTheFirstCopyIsGone) {
    const std::u16string marker = UniqueMarker(u"QUELLMARK-TEST-CLAIM");
    {
        SingleInstance first(marker);
        ASSERT_TRUE(first.Claim());
        EXPECT_TRUE(first.Claim()); // asking again changes nothing
        SingleInstance second(marker);
        EXPECT_FALSE(second.Claim());
        EXPECT_FALSE(second.Listen([] {})); // a second copy never listens
        EXPECT_FALSE(second.IsListening());
    }
    SingleInstance next(marker);
    EXPECT_TRUE(next.Claim());
    SingleInstance otherMarker(marker + u"-other");
    EXPECT_TRUE(otherMarker.Claim());
}

TEST(SingleInstanceWin32, ARaiseReachesOnlyAListeningFirstCopy) {
    const std::u16string marker = UniqueMarker(u"QUELLMARK-TEST-RAISE");
    SingleInstance first(marker);
    ASSERT_TRUE(first.Claim());
    SingleInstance second(marker);
    ASSERT_FALSE(second.Claim());
    EXPECT_FALSE(second.RequestRaise(500)); // still starting: nobody listens

    int raised = 0;
    ASSERT_TRUE(first.Listen([&raised] { ++raised; }));
    EXPECT_TRUE(first.IsListening());
    EXPECT_TRUE(second.RequestRaise(500));
    EXPECT_EQ(raised, 1);

    first.Close();
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(second.RequestRaise(500));
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(SingleInstance::ActivationTokenFromEnvironment().empty());
}

// The second copy, started by the test below in a process of its own.
TEST(SingleInstanceSecondCopy, DISABLED_AsksTheRunningCopyToRaise) {
    const char* marker = std::getenv("QUELLMARK_TEST_INSTANCE_MARKER");
    ASSERT_NE(marker, nullptr);
    const std::string text(marker);
    SingleInstance instance(std::u16string(text.begin(), text.end()));
    EXPECT_FALSE(instance.Claim());
    EXPECT_TRUE(instance.RequestRaise(5000));
}

TEST(SingleInstanceWin32, ASecondStartInAnotherProcessRaisesTheFirstCopy) {
    const std::u16string marker = UniqueMarker(u"QUELLMARK-TEST-PROCESS");
    SingleInstance first(marker);
    ASSERT_TRUE(first.Claim());
    int raised = 0;
    ASSERT_TRUE(first.Listen([&raised] { ++raised; }));

    wchar_t program[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring commandLine = std::wstring(L"\"") + program +
                               L"\" --gtest_also_run_disabled_tests"
                               L" --gtest_filter=SingleInstanceSecondCopy.DISABLED_AsksTheRunningCopyToRaise";
    ASSERT_TRUE(::SetEnvironmentVariableW(kMarkerVariable, std::wstring(marker.begin(), marker.end()).c_str()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &child));
    ::SetEnvironmentVariableW(kMarkerVariable, nullptr);

    // The request is served by this thread's messages, as the program's loop would.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        const DWORD woke = ::MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, 200, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            break;
        }
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
    }
    DWORD exitCode = 1;
    ::GetExitCodeProcess(child.hProcess, &exitCode);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    // GoogleTest ends a failed run with 1; Wine's loader now and then ends a passed one with 127.
    EXPECT_NE(exitCode, 1u);
    EXPECT_NE(exitCode, STILL_ACTIVE);
    EXPECT_EQ(raised, 1);
}

} // namespace
