/*
 * Turns scan events into stderr lines for quellmark-scan. Say prints only with --verbose, while
 * problems that decide the outcome also go into m_problems whatever the verbosity, so that main
 * can print them later. OnDiagnostic counts the probes sent, and main reads that count to tell
 * whether anything was scanned. UTF-16 texts from the scan go through DeviceListFormat::ToUtf8.
 */
#include "ScanReporter.h"

#include "DeviceListFormat.h"
#include "discovery/AdapterNotices.h"
#include "platform/net/AnsiText.h"

#include <cerrno>

namespace {

// Copies the view into a std::u16string because ToUtf8 takes one.
std::string Utf8(std::u16string_view text) {
    return DeviceListFormat::ToUtf8(std::u16string(text));
}

std::string AdapterName(std::u16string_view interfaceName, std::u16string_view address) {
    // An empty address reads as, for example, "eth0 (no address)".
    return Utf8(interfaceName) + " (" + (address.empty() ? std::string("no address") : Utf8(address)) + ")";
}

} // namespace

void ScanReporter::Say(const std::string& line) const {
    if (!m_verbose)
        return;
    std::fprintf(m_out, "quellmark-scan: %s\n", line.c_str());
    // Flushing puts each line out at once, in order with the scan's other output.
    std::fflush(m_out);
}

void ScanReporter::OnDiagnostic(std::string_view line) {
    // Each diagnostic line counts as a sent probe, and the count is kept before the verbose check
    // so that it also holds in quiet runs.
    ++m_probesSent;
    if (!m_verbose)
        return;
    // %.*s with the length is used because a string_view need not end in a null character.
    std::fprintf(m_out, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(m_out);
}

void ScanReporter::OnInventoryTooLarge(std::size_t adapters) {
    std::string line =
        std::to_string(adapters) + " adapters, more than the 10 a pass scans: name some with --interface";
    // Recorded even when not verbose, so that the problem can still explain a run that scanned
    // nothing.
    m_problems.push_back(line);
    Say(line);
}

void ScanReporter::OnSocketError(const SocketErrorReport& report) {
    // A listen failure is only said, never stored, so it never becomes one of the reasons given
    // for an empty scan.
    if (report.Operation == "listen") {
        // The probe and the unicast replies go on: only replies sent by broadcast are missed.
        Say(Utf8(report.Interface) +
            ": cannot listen for replies by broadcast on port 28011: " + std::string(report.ErrorText));
        return;
    }
    std::string what = std::string(report.Operation);
    // EADDRINUSE gets its own message naming another program as the port's holder.
    if (report.Operation == "bind" && report.Error == EADDRINUSE)
        what = "cannot bind to " + Utf8(report.Address) + ": port 28011 is in use by another program";
    else if (report.Operation == "bind")
        what = "cannot bind to " + Utf8(report.Address) + " port 28011";
    else if (report.Operation == "socket")
        what = "cannot open a UDP socket";
    else
        what = std::string(report.Operation) + " failed";
    // For example, a socket failure gives "eth0: cannot open a UDP socket: " followed by the
    // system's error text.
    std::string line = Utf8(report.Interface) + ": " + what + ": " + std::string(report.ErrorText);
    m_problems.push_back(line);
    Say(line);
}

void ScanReporter::OnAdapterSkipped(std::size_t /*index*/, std::u16string_view interfaceName,
                                    std::u16string_view address, SkipReason reason) {
    // Socket and bind failures were reported with the system's reason already.
    if (reason != SkipReason::NoAddress) {
        Say("skipped " + AdapterName(interfaceName, address));
        return;
    }
    std::string line = NoIpv4AddressNotice(Utf8(interfaceName));
    m_problems.push_back(line);
    Say(line);
}

void ScanReporter::OnDatagramIgnored(std::ptrdiff_t length, IgnoreReason reason) {
    switch (reason) {
    case IgnoreReason::WrongSize:
        Say("ignored a datagram of " + std::to_string(length) + " bytes (a reply has 160)");
        break;
    case IgnoreReason::WrongType:
        Say("ignored a 160-byte datagram that is not a reply (it does not begin 00 02)");
        break;
    case IgnoreReason::NoHostAddress:
        Say("ignored a reply that names no device address (0.0.0.0, loopback, broadcast or multicast)");
        break;
    case IgnoreReason::SenderFull:
        Say("ignored a reply from a sender that already answered for 20 devices");
        break;
    }
}

void ScanReporter::OnDuplicateDropped(std::u16string_view macText) {
    Say("dropped another reply from " + Utf8(macText) + ": the first reply is kept");
}

void ScanReporter::OnTableFull(std::u16string_view macText) {
    Say("dropped " + Utf8(macText) + ": the device table is full (20 devices)");
}

void ScanReporter::OnDeviceStored(std::size_t index) {
    // Reads m_devices, the table given at construction, so the entry must already be stored at
    // index; the message numbers devices from 1.
    const DeviceEntry& device = m_devices.Devices[index];
    Say("device " + std::to_string(index + 1) + ": " + Utf8(FixedText(device.MacText)) + " at " +
        Utf8(FixedText(device.IpText)));
}
