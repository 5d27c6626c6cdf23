/*
 * Checks ScanWorker, which runs one scan pass at a time on a thread of its own and calls its
 * notification when a pass finishes. The sockets come from a gated factory whose waits stay
 * blocked until the test opens the gate or the pass is cancelled, so a test can hold a pass in
 * mid-flight. Each test starts the worker and uses AwaitFirstWait to know the pass has reached a
 * wait. Only then does it open the gate, cancel, or destroy the worker, since acting earlier could
 * meet a pass that has not begun. SyncChannel stands in for a blocking hand-over to the test
 * thread, to check shutdown while a notification is in flight.
 */
#include "FakeNetwork.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/DiscoveryReply.h"
#include "discovery/ScanWorker.h"
#include "platform/net/Ipv4Text.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Sockets whose waits block until the test opens the gate or the pass is cancelled; then every
// socket delivers one reply.
class GatedSocketFactory : public DatagramSocketFactory {
public:
    // Each instance hands out one reply; WaitAny reads m_delivered to decide whether that socket
    // still counts as readable.
    class Socket : public DatagramSocket {
    public:
        int Bind(std::uint32_t, std::uint16_t) override { return 0; }
        int SendTo(std::span<const std::uint8_t>, std::uint32_t, std::uint16_t) override { return 0; }
        ReceiveResult Receive(std::span<std::uint8_t> buffer) override {
            if (m_delivered)
                return {-1, EAGAIN};
            m_delivered = true;
            const auto reply =
                DiscoveryReply::Encode(Ipv4FromBytes(10, 0, 0, 9), {2, 0, 0, 0, 0, 9}, "M", "D");
            std::copy(reply.begin(), reply.end(), buffer.begin());
            return {static_cast<std::ptrdiff_t>(reply.size()), 0};
        }
        int Close() override { return 0; }

        bool m_delivered = false;
    };

    // Opening never fails: the error is always set to 0 and every call gives a fresh, undelivered
    // socket.
    std::unique_ptr<DatagramSocket> Open(int& error) override {
        error = 0;
        return std::make_unique<Socket>();
    }
    // Blocks until the gate opens or the pass is cancelled; then each socket delivers its one
    // reply, and after it the waits run out at once (the clock jumps to their end).
    WaitResult WaitAny(std::span<DatagramSocket* const> sockets, std::span<WaitResult> states,
                       std::chrono::milliseconds timeout, const CancelSignal* cancel) override {
        // The wait is counted before the gate is checked, so AwaitFirstWait sees the pass arrive
        // even while the gate stays shut.
        Waiting();
        std::unique_lock lock(m_mutex);
        // Raising the cancel signal does not notify m_changed, so the flag is polled every 1ms;
        // only OpenGate or another Waiting wakes the wait sooner.
        while (!m_open) {
            if (cancel && cancel->IsRaised())
                return {WaitResult::Status::Cancelled, 0};
            m_changed.wait_for(lock, 1ms);
        }
        bool any = false;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const bool ready = !static_cast<Socket*>(sockets[i])->m_delivered;
            states[i] = {ready ? WaitResult::Status::Readable : WaitResult::Status::TimedOut, 0};
            any = any || ready;
        }
        // Once every socket has delivered, the fake clock jumps by the whole timeout asked for, so
        // the pass's deadline passes without any real sleep.
        if (!any)
            m_now += timeout;
        return {any ? WaitResult::Status::Readable : WaitResult::Status::TimedOut, 0};
    }
    // The clock starts at the epoch and moves only when a wait finds nothing left to read.
    std::chrono::steady_clock::time_point Now() const override { return m_now; }
    void OpenGate() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Waiting() {
        std::lock_guard lock(m_mutex);
        ++m_waits;
        m_changed.notify_all();
    }
    // The 10s bound turns a pass that never reaches a wait into a failed ASSERT instead of a hung
    // test.
    bool AwaitFirstWait() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return m_waits > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waits = 0;
    std::chrono::steady_clock::time_point m_now{};
};

class ScanWorkerTest : public testing::Test {
protected:
    // The context keeps references to the four members above it; they are declared first, so they
    // are built before it and outlive it.
    ScanWorkerTest() : m_context(m_adapters, m_devices, m_source, m_sockets) {
        // One adapter with one address gives the pass a single network to probe.
        m_source.Adapters = {MakeNetAdapter("eth0", {{"192.168.1.10", "255.255.255.0"}})};
    }

    AdapterTable m_adapters;
    DeviceTable m_devices;
    FakeAdapterSource m_source;
    GatedSocketFactory m_sockets;
    ScanContext m_context;
};

TEST_F(ScanWorkerTest, NotifiesOnTheWorkerThreadAfterThePassAndSkipsStartsMeanwhile) {
    std::atomic<int> notifications{0};
    std::thread::id notifiedOn;
    std::uint8_t countSeen = 0;
    // The callback runs on the worker thread; the values it writes are read only after
    // WaitForFinish has returned.
    ScanWorker worker(m_context, [&] {
        notifiedOn = std::this_thread::get_id();
        countSeen = m_devices.DisplayCount; // the display copy is complete when we hear of it
        ++notifications;
    });
    ASSERT_TRUE(worker.Start());
    // The pass is now blocked inside WaitAny, so the next Start is certain to meet a running pass.
    ASSERT_TRUE(m_sockets.AwaitFirstWait());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start()); // skipped, not queued
    m_sockets.OpenGate();
    // An empty function: there is nothing for this thread to serve while it waits.
    worker.WaitForFinish({});

    EXPECT_EQ(notifications, 1);
    EXPECT_NE(notifiedOn, std::this_thread::get_id());
    // The one socket's single reply yields exactly one device in the display copy.
    EXPECT_EQ(countSeen, 1);
    EXPECT_FALSE(worker.IsRunning());

    ASSERT_TRUE(worker.Start()); // a new pass once the last one is over
    worker.WaitForFinish({});
    EXPECT_EQ(notifications, 2);
}

TEST_F(ScanWorkerTest, CancelWakesTheRunningPassAndSuppressesItsNotification) {
    // With a 60s reply wait, a pass that cancelling failed to wake would far exceed the 5s bound
    // below.
    m_context.ReplyWait = 60s;
    std::atomic<int> notifications{0};
    ScanWorker worker(m_context, [&] { ++notifications; });
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(m_sockets.AwaitFirstWait());

    const auto start = std::chrono::steady_clock::now();
    worker.Cancel();
    worker.WaitForFinish({});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(worker.Start()); // shutting down: no further pass
}

// The notification is a synchronous hand-over to the "user-interface thread" (this one), as the
// desktop program's UM_SCAN_DONE is: the worker blocks until this thread has served it.
class SyncChannel {
public:
    // Queues the call, then blocks until the queue is empty and no call is running, that is, until
    // Pump has run it to its end.
    void Send(std::function<void()> call) {
        std::unique_lock lock(m_mutex);
        m_pending.push_back(std::move(call));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_pending.empty() && !m_serving; });
    }
    // The lock is dropped while each call runs, and m_serving keeps Send blocked until that call
    // has returned.
    void Pump() {
        std::unique_lock lock(m_mutex);
        while (!m_pending.empty()) {
            auto call = std::move(m_pending.front());
            m_pending.pop_front();
            m_serving = true;
            lock.unlock();
            call();
            lock.lock();
            m_serving = false;
            m_changed.notify_all();
        }
    }
    bool AwaitPending() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return !m_pending.empty(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_pending;
    bool m_serving = false;
};

TEST_F(ScanWorkerTest, ShutdownWhileTheNotificationIsInFlightServesItInsteadOfDeadlocking) {
    SyncChannel channel;
    int handled = 0;
    // The notification blocks in Send, so joining the worker without pumping the channel would
    // wait forever.
    auto worker = std::make_unique<ScanWorker>(m_context, [&] { channel.Send([&] { ++handled; }); });
    // With the gate open before Start, the pass runs straight through to its notification.
    m_sockets.OpenGate();
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(channel.AwaitPending()); // the worker now blocks in its send

    worker->Cancel(); // too late to suppress: the notification has begun
    // The function given lets this thread serve the pending Send while it waits for the worker to
    // end.
    worker->WaitForFinish([&] { channel.Pump(); });
    EXPECT_EQ(handled, 1);
    worker.reset();
}

TEST_F(ScanWorkerTest, DestroyingAtAnyMomentIsSafe) {
    // A fixed seed keeps the sleeps, and so the moments of destruction, the same on every run.
    std::mt19937 random(7);
    m_sockets.OpenGate();
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> notifications{0};
        {
            ScanWorker worker(m_context, [&] { ++notifications; });
            worker.Start();
            // A sleep of 0 to 399 microseconds lets destruction land before, during or after the
            // pass and its notification.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        }
        // A worker destroyed before its pass ends gives no notification; one that finishes gives
        // exactly one.
        EXPECT_LE(notifications, 1);
    }
}

TEST_F(ScanWorkerTest, DestroyingWhileBlockedInAWaitEndsAtOnce) {
    m_context.ReplyWait = 60s;
    const auto start = std::chrono::steady_clock::now();
    {
        ScanWorker worker(m_context, [] {});
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(m_sockets.AwaitFirstWait());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

} // namespace
