// quellmark-emulator's command line, devices written on it included: the parse ends in a run,
// help, version or one usage error, and a run holds only what its options allow.

#include "EmulatorOptions.h"
#include "FuzzArguments.h"

#include <arpa/inet.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzArguments args(data, size);
    const EmulatorOptions::ParseResult parsed = EmulatorOptions::Parse(args.views);
    Require((parsed.action == EmulatorOptions::Action::UsageError) == !parsed.error.empty());
    if (parsed.action == EmulatorOptions::Action::Run) {
        const EmulatorOptions& options = parsed.options;
        in_addr address{};
        Require(inet_pton(AF_INET, options.listenAddress.c_str(), &address) == 1);
        Require(options.faults.flood <= 0xFFFFFF);
        Require(options.faults.delay.count() >= 0 && options.faults.delay.count() <= 3600000);
        Require(options.commandLineDevices.size() <= args.words.size());
    }
    return 0;
}
