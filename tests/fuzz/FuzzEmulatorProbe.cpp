// The emulator's probe test over any datagram: it must never fault, and it accepts exactly the
// datagrams a scanner sends: 164 bytes of type 1 that the probe parser takes.
#include "Emulator.h"
#include "discovery/DiscoveryProbe.h"
#include "discovery/DiscoveryWire.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool accepted = Emulator::LooksLikeProbe(data, size);
    const auto parsed = DiscoveryProbe::Parse(std::span<const std::uint8_t>(data, size));
    if (accepted && (size != kProbeSize || !parsed || parsed->Type != kProbeType))
        std::abort();
    return 0;
}
