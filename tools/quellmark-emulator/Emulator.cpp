/*
 * Runs the emulator as a single-threaded poll loop over one UDP socket and a signal pipe. Run
 * first loads the devices from the config files and the command line into a shared reply plan,
 * then opens the socket. Each turn it reads up to kMaxReadsPerTurn datagrams and filters them by
 * source and probe shape. A probe that passes queues a PendingAnswer holding the plan current at
 * that moment; the loop then sends the answers whose delay has passed and reloads on SIGHUP. The
 * pending deque, the plan pointer and the drop counters are shared by these methods, and m_plan
 * must be set by LoadDevices before HandleDatagram dereferences it.
 */
#include "Emulator.h"

#include "DeviceConfig.h"
#include "SignalPipe.h"
#include "discovery/DiscoveryProbe.h"
#include "discovery/DiscoveryWire.h"
#include "platform/net/posix/PacketInfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Endpoint(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

} // namespace

Emulator::Emulator(EmulatorOptions options) : m_options(std::move(options)) {}

// Run sets the socket and the probe log only once it gets that far, so each is closed only if it
// was set.
Emulator::~Emulator() {
    if (m_socket >= 0)
        close(m_socket);
    if (m_probeLog)
        std::fclose(m_probeLog);
}

// The length test comes first, so a datagram of any other size is refused without parsing; one of
// kProbeSize bytes must still parse and carry kProbeType.
bool Emulator::LooksLikeProbe(const std::uint8_t* bytes, std::size_t size) {
    if (size != kProbeSize)
        return false;
    auto probe = DiscoveryProbe::Parse(std::span<const std::uint8_t>(bytes, size));
    return probe && probe->Type == kProbeType;
}

bool Emulator::IsLoopback(const sockaddr_in& source) {
    return (ntohl(source.sin_addr.s_addr) >> 24) == 127;
}

void Emulator::Say(const std::string& line) const {
    if (m_options.quiet)
        return;
    std::printf("%s\n", line.c_str());
    // Flushed per line so a test reading stdout through a pipe sees each message at once instead
    // of when a buffer fills.
    std::fflush(stdout);
}

// Builds the new list locally and returns on the first file error before touching m_devices or
// m_plan, so a failed reload leaves both as they were. Devices from the files come first, in
// configFiles order, then the command-line ones. The plan is a new shared vector, and answers
// already queued keep the old one alive through their own pointer.
bool Emulator::LoadDevices(std::string* error, bool whole) {
    std::vector<EmulatedDevice> devices;
    for (const std::string& path : m_options.configFiles) {
        DeviceConfig::Result result = DeviceConfig::ReadFile(path, whole);
        if (!result.error.empty()) {
            *error = result.error;
            return false;
        }
        devices.insert(devices.end(), result.devices.begin(), result.devices.end());
    }
    devices.insert(devices.end(), m_options.commandLineDevices.begin(), m_options.commandLineDevices.end());
    m_devices = std::move(devices);
    m_plan = std::make_shared<const std::vector<Datagram>>(ReplyPlan::Build(m_devices, m_options.faults));
    return true;
}

bool Emulator::OpenSocket(std::string* error) {
    // SOCK_CLOEXEC keeps the socket out of any program started by exec.
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // SO_REUSEADDR lets a test start the next emulator while the previous socket lingers;
    // SO_BROADCAST lets it answer a probe whose source is a broadcast-capable address.
    int on = 1;
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The arrival interface of each probe, for answers by broadcast.
    setsockopt(m_socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kProbeDestinationPort);
    inet_pton(AF_INET, m_options.listenAddress.c_str(), &address.sin_addr);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = "cannot listen on " + Endpoint(address) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void Emulator::WriteReadyFile() {
    std::string line = "listening " + m_options.listenAddress + ":" + std::to_string(kProbeDestinationPort) +
                       " devices=" + std::to_string(m_devices.size()) +
                       " reloads=" + std::to_string(m_reloads);
    if (m_options.readyFile.empty())
        return;
    // Written aside and renamed, so a reader never sees half a line.
    std::string temporary = m_options.readyFile + ".tmp";
    // Mode "w" truncates the temporary file, so text left by an earlier run is replaced.
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "quellmark-emulator: cannot write %s: %s\n", temporary.c_str(),
                     std::strerror(errno));
        return;
    }
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
    // rename replaces the ready file in one step when both names are on the same filesystem.
    if (std::rename(temporary.c_str(), m_options.readyFile.c_str()) != 0)
        std::fprintf(stderr, "quellmark-emulator: cannot write %s: %s\n", m_options.readyFile.c_str(),
                     std::strerror(errno));
}

// Passes whole=true so a file that is being rewritten in place is refused. m_reloads counts only
// successful reloads, and the ready file is rewritten with the new count, e.g. "devices=3
// reloads=1".
void Emulator::Reload() {
    std::string error;
    if (!LoadDevices(&error, true)) {
        // A config caught half-written keeps the emulator answering with the devices it had.
        std::fprintf(stderr, "quellmark-emulator: reload failed, keeping %zu devices: %s\n", m_devices.size(),
                     error.c_str());
        return;
    }
    ++m_reloads;
    Say("reloaded: " + std::to_string(m_devices.size()) + " devices");
    WriteReadyFile();
}

void Emulator::LogProbe(const std::uint8_t* bytes, std::size_t size, const sockaddr_in& source) {
    if (!m_probeLog)
        return;
    std::string line = Endpoint(source) + " ";
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < size; ++i) {
        line.push_back(kHex[bytes[i] >> 4]);
        line.push_back(kHex[bytes[i] & 15]);
    }
    std::fprintf(m_probeLog, "%s\n", line.c_str());
    std::fflush(m_probeLog);
}

// The port always stays the probe's source port. Directed starts from the limited broadcast and
// replaces it only when the probe parses and lists the source address among its pairs; both sides
// of the match are in network order, so no conversion is needed.
sockaddr_in Emulator::AnswerDestination(AnswerBy mode, const std::uint8_t* bytes, std::size_t size,
                                        const sockaddr_in& source) {
    sockaddr_in destination = source;
    if (mode == AnswerBy::Unicast)
        return destination;
    destination.sin_addr.s_addr = INADDR_BROADCAST;
    if (mode == AnswerBy::Limited)
        return destination;
    // The probe lists every address of the prober with its mask, its source address among them:
    // that is how a device outside the prober's subnet learns where the subnet's broadcast is.
    if (auto probe = DiscoveryProbe::Parse(std::span<const std::uint8_t>(bytes, size))) {
        for (const ProbePair& pair : probe->Pairs) {
            if (pair.AddressNet == source.sin_addr.s_addr) {
                destination.sin_addr.s_addr = DiscoveryProbe::Destination(pair.AddressNet, pair.MaskNet);
                break;
            }
        }
    }
    return destination;
}

// Only broadcast modes with a known arrival interface attach an IP_PKTINFO control message. Its
// ipi_ifindex is set, while ipi_spec_dst and ipi_addr stay zero, so the kernel picks the source
// address. Unicast answers carry no control data and follow the routing table.
bool Emulator::SendAnswer(const Datagram& datagram, const PendingAnswer& answer) const {
    // iovec and msghdr take non-const pointers, while sendmsg only reads through them.
    iovec data{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&answer.destination);
    message.msg_namelen = sizeof answer.destination;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    // Aligned for cmsghdr because CMSG_FIRSTHDR points into this buffer.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (m_options.answerBy != AnswerBy::Unicast && answer.interfaceIndex != 0) {
        // A broadcast leaves by the interface the probe came in on, whatever the routes say: a
        // device outside the prober's subnet has no route there.
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(answer.interfaceIndex);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    return sendmsg(m_socket, &message, 0) >= 0;
}

// The order is log, source filter, shape check, queue limit. Each answer captures the plan current
// when the probe arrived, so a reload before its due time does not change it. Its due time is the
// arrival time plus the one delay shared by all probes.
void Emulator::HandleDatagram(const std::uint8_t* bytes, std::size_t size, const sockaddr_in& source,
                              unsigned interfaceIndex) {
    LogProbe(bytes, size, source);
    if (!IsLoopback(source) && !m_options.allowAnySource) {
        Say("ignored a datagram from " + Endpoint(source) +
            ": not a loopback source (see --allow-any-source)");
        return;
    }
    if (!LooksLikeProbe(bytes, size)) {
        Say("ignored a datagram from " + Endpoint(source) + ": " + std::to_string(size) +
            " bytes, not a discovery probe");
        return;
    }
    // At the limit the probe is counted as dropped and the deque does not grow.
    if (m_pending.size() >= kMaxPendingAnswers) {
        ++m_dropped;
        ReportDropped(false);
        return;
    }
    PendingAnswer answer;
    answer.due = std::chrono::steady_clock::now() + m_options.faults.delay;
    answer.destination = AnswerDestination(m_options.answerBy, bytes, size, source);
    answer.interfaceIndex = interfaceIndex;
    answer.datagrams = m_plan;
    Say("probe from " + Endpoint(source) + ": answering " + Endpoint(answer.destination) + " with " +
        std::to_string(m_plan->size()) + " datagrams");
    m_pending.push_back(std::move(answer));
}

// Drops are reported at most once a second while they happen, and once more at the end, so a
// flood does not turn into a flood of log lines.
void Emulator::ReportDropped(bool final) {
    // When nothing was dropped since the last report, nothing is printed, even at the end. For 300
    // drops in a burst, the first drop prints at once, then at most one line a second follows, and
    // the final call prints the total not yet reported.
    if (m_dropped == m_droppedReported)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!final && now - m_lastDropReport < std::chrono::seconds(1))
        return;
    m_lastDropReport = now;
    m_droppedReported = m_dropped;
    std::fprintf(stderr,
                 "quellmark-emulator: %zu answers pending, the queue is full: %lu probes dropped so far\n",
                 m_pending.size(), m_dropped);
    std::fflush(stderr);
}

// Reads without blocking until the socket is empty (a negative result) or the per-turn cap is
// reached.
void Emulator::ReceiveAll() {
    std::uint8_t buffer[2048];
    for (int reads = 0; reads < kMaxReadsPerTurn; ++reads) {
        sockaddr_in source{};
        unsigned interfaceIndex = 0;
        const ssize_t n =
            ReceiveDatagram(m_socket, buffer, sizeof buffer, MSG_DONTWAIT, source, interfaceIndex);
        if (n < 0)
            return;
        HandleDatagram(buffer, static_cast<std::size_t>(n), source, interfaceIndex);
    }
}

// Each due answer sends every datagram of its plan in order. A failed send is reported and the
// remaining datagrams still go, and the answer is popped whether or not its sends failed.
void Emulator::SendDue() {
    auto now = std::chrono::steady_clock::now();
    // Answers are queued in arrival order and all share one delay, so the due ones are in front.
    while (!m_pending.empty() && m_pending.front().due <= now) {
        const PendingAnswer& answer = m_pending.front();
        for (const Datagram& datagram : *answer.datagrams) {
            if (!SendAnswer(datagram, answer))
                std::fprintf(stderr, "quellmark-emulator: sending to %s failed: %s\n",
                             Endpoint(answer.destination).c_str(), std::strerror(errno));
        }
        m_pending.pop_front();
    }
}

// With nothing queued, -1 makes poll wait without limit. Otherwise the wait runs to the earliest
// due time, rounded up so poll does not wake just short of it and spin: 2.3 ms left gives 3, and
// an overdue answer gives 0.
int Emulator::PollTimeout() const {
    if (m_pending.empty())
        return -1;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_pending.front().due -
                                                             std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}

int Emulator::Run() {
    // First of all: a SIGHUP that comes while a large config is read at start must find its
    // handler (the default one ends the process). It asks for a reload once the loop runs.
    SignalPipe signals;
    if (!signals.ok()) {
        std::fprintf(stderr, "quellmark-emulator: cannot make the signal pipe: %s\n", std::strerror(errno));
        return 1;
    }
    std::string error;
    // The first load uses whole=false, so a file without a final newline is still accepted at
    // start.
    if (!LoadDevices(&error, false)) {
        std::fprintf(stderr, "quellmark-emulator: %s\n", error.c_str());
        return 1;
    }
    if (!m_options.probeLog.empty()) {
        m_probeLog = std::fopen(m_options.probeLog.c_str(), "a");
        if (!m_probeLog) {
            std::fprintf(stderr, "quellmark-emulator: cannot open %s: %s\n", m_options.probeLog.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    if (!OpenSocket(&error)) {
        std::fprintf(stderr, "quellmark-emulator: %s\n", error.c_str());
        return 1;
    }

    // This line is the readiness signal for whoever reads stdout; it is printed even with --quiet.
    std::printf("quellmark-emulator: listening on %s:%u with %zu devices%s\n",
                m_options.listenAddress.c_str(), kProbeDestinationPort, m_devices.size(),
                m_options.allowAnySource ? " (any source)" : " (loopback sources)");
    std::fflush(stdout);
    WriteReadyFile();

    for (;;) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {signals.readFd(), POLLIN, 0}};
        int ready = poll(fds, 2, PollTimeout());
        // EINTR is expected, since the handlers are installed without SA_RESTART; it falls through
        // so the pipe is read in the same turn.
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "quellmark-emulator: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // The pipe is drained every turn, on a timeout too, because it is read without blocking.
        const SignalPipe::Pending signal = signals.TakeSignals();
        // A stop wins over anything else in the same turn: queued answers are not sent and a
        // pending reload is not done.
        if (signal.stop != 0) {
            ReportDropped(true);
            Say("stopping on signal " + std::to_string(signal.stop));
            return 0;
        }
        // After EINTR or a timeout, revents carries nothing, so it is read only when poll reported
        // a ready descriptor.
        if (ready > 0 && (fds[0].revents & POLLIN))
            ReceiveAll();
        SendDue();
        // The reload runs after receiving and sending, so probes already queued keep the plan they
        // captured.
        if (signal.reload)
            Reload();
    }
}
