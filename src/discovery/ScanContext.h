#pragma once

// Everything a scan pass works on and with. The tables are the caller's (the application owns
// the one real instance of each); the adapter source and the socket factory are injected so a
// test can run a pass over a scripted network. The four parts are given to the constructor; the
// rest are set as needed.

#include "discovery/DiscoveryWire.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

struct AdapterTable;
struct DeviceTable;
class AdapterSource;
class DatagramSocketFactory;
class CancelSignal;
class ScanObserver;

struct ScanContext {
    ScanContext(AdapterTable& adapters, DeviceTable& devices, AdapterSource& source,
                DatagramSocketFactory& sockets)
        : Adapters(adapters), Devices(devices), Source(source), Sockets(sockets) {}

    AdapterTable& Adapters;
    DeviceTable& Devices;
    AdapterSource& Source;
    DatagramSocketFactory& Sockets;

    // How long one wait for a datagram lasts.
    std::chrono::milliseconds ReplyWait{kDefaultReplyWaitMs};
    // How long after its probe an adapter's step ends at the latest, replies or not.
    std::chrono::milliseconds StepLimit{kDefaultStepLimitMs};
    // The probe's destination port and the local port replies arrive at. Only tests that run a
    // pass over real loopback sockets change them, to stay clear of ports in use.
    std::uint16_t DestinationPort = kProbeDestinationPort;
    std::uint16_t LocalPort = kProbeLocalPort;

    // Receives the diagnostic line of each probe sent ("server_to.sin_addr.s_addr = %x", no
    // newline). Empty: the line is dropped.
    std::function<void(std::string_view)> Diagnostic;
    // Called when an adapter is skipped because another socket holds the local port. Empty:
    // the observer alone hears of it, as of any bind failure.
    std::function<void()> PortInUse;
    ScanObserver* Observer = nullptr;     // may be null
    const CancelSignal* Cancel = nullptr; // may be null; raised: the pass ends at once
};

// What a window needs to know of a pass beyond its devices, to say why the list is empty.
struct PassCounts {
    int Probes = 0;         // probes sent: none means no adapter was scanned
    bool PortInUse = false; // some adapter was skipped because another program holds our port
};

// The same, written on the pass's thread and read once the pass has ended.
struct PassTally {
    std::atomic<int> Probes{0};
    std::atomic<bool> PortInUse{false};

    void Reset() {
        Probes = 0;
        PortInUse = false;
    }
    PassCounts Counts() const { return {Probes.load(), PortInUse.load()}; }
    void Set(const PassCounts& counts) {
        Probes = counts.Probes;
        PortInUse = counts.PortInUse;
    }
};

// The context with its diagnostic lines counted in probes (one line goes out per probe sent) and
// a port in use noted, before each goes on to whoever listened.
ScanContext Tallying(ScanContext context, PassTally& tally);
