// Turns at the port between passes of one user, through the session's named mutex.

#include "platform/net/CancelSignal.h"
#include "platform/net/win32/PortTurnMutex.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A port no real pass uses, so a scan running beside the test changes nothing.
constexpr std::uint16_t kTestPort = 47011;

// The turn as another pass would ask for it: from a thread of its own.
std::future<bool> OtherPassGetsATurn(std::chrono::milliseconds wait, const CancelSignal* cancel = nullptr) {
    return std::async(std::launch::async, [=] { return WaitForPortTurnMutex(kTestPort, wait, cancel) != nullptr; });
}

TEST(PortTurnMutex, APassWaitsWhileAnotherHoldsTheTurnAndGetsItAfterwards) {
    auto turn = WaitForPortTurnMutex(kTestPort, 1s, nullptr);
    ASSERT_TRUE(turn);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OtherPassGetsATurn(150ms).get()); // the wait runs out: the pass goes on without
    EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);

    auto waiting = OtherPassGetsATurn(10s);
    std::this_thread::sleep_for(100ms);
    turn.reset();
    EXPECT_TRUE(waiting.get());
}

TEST(PortTurnMutex, CancelEndsTheWait) {
    auto turn = WaitForPortTurnMutex(kTestPort, 1s, nullptr);
    ASSERT_TRUE(turn);
    CancelSignal cancel;
    const auto start = std::chrono::steady_clock::now();
    auto waiting = OtherPassGetsATurn(30s, &cancel);
    std::this_thread::sleep_for(50ms);
    cancel.Raise();
    EXPECT_FALSE(waiting.get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

} // namespace
