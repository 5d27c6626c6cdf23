// Wall time of one scan pass, against the pass's 1-second reply wait. Prints figures; never fails.
//
//   bench_scan_pass [RUNS]                  over lo: no device, devices that answer at once, and
//                                           devices answering under a flood of junk datagrams
//   bench_scan_pass --silent NAME[,NAME]... [RUNS]
//                                           over the named interfaces, where nothing answers
//
// The devices are answered in-process by a small responder thread that speaks like
// quellmark-emulator (same reply plan), so the figure holds the pass only, not a process start.
// Run it through run.sh, which puts it in a private network namespace, and makes the namespaces
// and veth pairs for the silent adapters when it runs as root.

#include "ReplyPlan.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/ScanContext.h"
#include "discovery/ScanObserver.h"
#include "discovery/ScanPass.h"
#include "platform/net/posix/LinuxAdapterSource.h"
#include "platform/net/posix/UdpSocketFactory.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Answers every probe on UDP 28010 with the replies of `devices` flood devices.
class Responder {
public:
    explicit Responder(unsigned devices) {
        FaultSet faults;
        faults.flood = devices;
        m_replies = ReplyPlan::Build({}, faults);
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(28010);
        // lo's broadcast address: hears the probe and nothing from other interfaces.
        address.sin_addr.s_addr = htonl(0x7FFFFFFF);
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "bench: responder cannot bind 127.255.255.255:28010: %s\n",
                         std::strerror(errno));
            return;
        }
        m_thread = std::thread([this] { Serve(); });
    }

    ~Responder() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        close(m_socket);
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd fd{m_socket, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0)
                continue;
            std::uint8_t buffer[512];
            sockaddr_in source{};
            socklen_t length = sizeof source;
            if (recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &length) <
                0)
                continue;
            for (const Datagram& reply : m_replies)
                sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&source),
                       sizeof source);
        }
    }

    std::vector<Datagram> m_replies;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Sends junk (datagrams that are no reply: 64 bytes, and 160 bytes of the wrong type) to
// 127.0.0.1:28011 at a steady rate, from its own thread, until destroyed.
class JunkFlood {
public:
    explicit JunkFlood(unsigned perSecond) : m_perSecond(perSecond) {
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_thread = std::thread([this] { Send(); });
    }
    ~JunkFlood() {
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    double Rate() const {
        return static_cast<double>(m_sent) / std::chrono::duration<double>(m_end.load() - m_start).count();
    }

private:
    void Send() {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(28011);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::uint8_t shortJunk[64] = {};
        std::uint8_t wrongType[160] = {0x00, 0x01};
        m_start = Clock::now();
        // Every millisecond, as many as the rate owes by then.
        while (!m_stop) {
            const double owed = std::chrono::duration<double>(Clock::now() - m_start).count() * m_perSecond;
            while (static_cast<double>(m_sent) < owed) {
                const bool wrong = m_sent % 2;
                sendto(m_socket, wrong ? wrongType : shortJunk, wrong ? sizeof wrongType : sizeof shortJunk,
                       0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                ++m_sent;
            }
            m_end = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    unsigned m_perSecond;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::uint64_t m_sent = 0;
    Clock::time_point m_start;
    std::atomic<Clock::time_point> m_end{Clock::time_point{}};
    std::thread m_thread;
};

struct Measurement {
    double medianSeconds = 0;
    double minSeconds = 0;
    double maxSeconds = 0;
    double medianCpuSeconds = 0; // of the thread that runs the pass
    unsigned devicesFound = 0;
    std::uint64_t junkRead = 0; // datagrams the passes read and dropped, all runs
};

struct JunkCounter : ScanObserver {
    void OnDatagramIgnored(std::ptrdiff_t, IgnoreReason) override { ++count; }
    std::uint64_t count = 0;
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Measurement MeasurePass(const std::vector<std::string>& interfaces, int runs) {
    LinuxAdapterSource::Options options;
    options.Interfaces = interfaces;
    LinuxAdapterSource source(options);
    UdpSocketFactory sockets;
    auto adapters = std::make_unique<AdapterTable>();
    auto table = std::make_unique<DeviceTable>();
    ScanContext context(*adapters, *table, source, sockets);
    JunkCounter junk;
    context.Observer = &junk;

    std::vector<double> seconds, cpu;
    Measurement result;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuSeconds();
        ScanPass(context).Run();
        cpu.push_back(ThreadCpuSeconds() - cpuStart);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        result.devicesFound = table->DisplayCount;
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    result.medianSeconds = seconds[seconds.size() / 2];
    result.minSeconds = seconds.front();
    result.maxSeconds = seconds.back();
    result.medianCpuSeconds = cpu[cpu.size() / 2];
    result.junkRead = junk.count;
    return result;
}

void Print(const char* label, const Measurement& m, double target) {
    const double wait = kDefaultReplyWaitMs / 1000.0;
    std::printf("%-28s %2u found  median %.4f s  (min %.4f, max %.4f)  = %.3f x the %.0f s wait  cpu %.3f s",
                label, m.devicesFound, m.medianSeconds, m.minSeconds, m.maxSeconds, m.medianSeconds / wait,
                wait, m.medianCpuSeconds);
    if (target > 0)
        std::printf("  [target %.2f s: %s]", target, m.medianSeconds <= target ? "met" : "missed");
    std::printf("\n");
    std::fflush(stdout);
}

void Report(const char* label, unsigned devices, double target, int runs) {
    Responder responder(devices);
    Print(label, MeasurePass({"lo"}, runs), target);
}

void ReportUnderFlood(unsigned devices, unsigned perSecond, int runs) {
    Responder responder(devices);
    JunkFlood flood(perSecond);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Measurement m = MeasurePass({"lo"}, runs);
    char label[64];
    std::snprintf(label, sizeof label, "%u devices, junk flood", devices);
    Print(label, m, 1.05);
    std::printf("%-28s junk sent at %.0f datagrams/s (asked %u/s), %.0f read and dropped per pass; pass cpu "
                "target: well under 1 s\n",
                "", flood.Rate(), perSecond, static_cast<double>(m.junkRead) / runs);
}

std::vector<std::string> SplitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start)
            names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--silent") == 0) {
        const std::vector<std::string> names = SplitNames(argv[2]);
        const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
        char label[64];
        std::snprintf(label, sizeof label, "%zu silent adapter%s", names.size(),
                      names.size() == 1 ? "" : "s");
        Print(label, MeasurePass(names, runs), 1.05);
        return 0;
    }
    int runs = 5;
    if (argc > 1)
        runs = std::max(1, std::atoi(argv[1]));
    std::printf("scan pass over lo, %d runs each\n", runs);
    Report("no device", 0, 1.02, runs);
    Report("20 prompt devices", 20, 1.05, runs);
    // Twenty replies end an adapter's step without a final wait; one fewer leaves the wait in.
    Report("19 prompt devices", 19, 0, runs);
    ReportUnderFlood(3, 100000, runs);
    return 0;
}
