#pragma once

#include "EmulatedDevice.h"
#include "EmulatorOptions.h"
#include "ReplyPlan.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <vector>

// The emulator's socket loop: receives probes on UDP 28010, answers them after the configured
// delay with the datagrams of the ReplyPlan, re-reads its config on SIGHUP.
class Emulator {
public:
    explicit Emulator(EmulatorOptions options);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Runs until SIGINT or SIGTERM; the result is the process exit status.
    int Run();

    // A probe is 164 bytes with the type 1 in little-endian order (01 00).
    static bool LooksLikeProbe(const std::uint8_t* bytes, std::size_t size);
    static bool IsLoopback(const sockaddr_in& source);
    // Where an answer to this probe goes under the given mode (see AnswerBy).
    static sockaddr_in AnswerDestination(AnswerBy mode, const std::uint8_t* bytes, std::size_t size,
                                         const sockaddr_in& source);

    // Answers waiting for their delay. Beyond this many, new probes are dropped and counted: a
    // probe flood must not grow the queue without end.
    static constexpr std::size_t kMaxPendingAnswers = 256;
    // Datagrams read in one turn of the loop, so a flood cannot keep it from sending and from
    // seeing signals.
    static constexpr int kMaxReadsPerTurn = 256;

private:
    struct PendingAnswer {
        std::chrono::steady_clock::time_point due;
        sockaddr_in destination;
        // The interface the probe came in on; a broadcast answer leaves by it. 0: routed.
        unsigned interfaceIndex = 0;
        // Every probe gets the same answer until the next reload, so the answers share one plan.
        std::shared_ptr<const std::vector<Datagram>> datagrams;
    };

    // On a reload (`whole`), a file that does not end with a newline is refused: see DeviceConfig.
    bool LoadDevices(std::string* error, bool whole);
    bool OpenSocket(std::string* error);
    void WriteReadyFile();
    void Reload();
    void ReceiveAll();
    void HandleDatagram(const std::uint8_t* bytes, std::size_t size, const sockaddr_in& source,
                        unsigned interfaceIndex);
    bool SendAnswer(const Datagram& datagram, const PendingAnswer& answer) const;
    void LogProbe(const std::uint8_t* bytes, std::size_t size, const sockaddr_in& source);
    void SendDue();
    int PollTimeout() const;
    void Say(const std::string& line) const;
    void ReportDropped(bool final);

    EmulatorOptions m_options;
    std::vector<EmulatedDevice> m_devices;
    std::shared_ptr<const std::vector<Datagram>> m_plan;
    std::deque<PendingAnswer> m_pending;
    unsigned long m_dropped = 0;
    unsigned long m_droppedReported = 0;
    std::chrono::steady_clock::time_point m_lastDropReport{};
    int m_socket = -1;
    std::FILE* m_probeLog = nullptr;
    unsigned m_reloads = 0;
};
