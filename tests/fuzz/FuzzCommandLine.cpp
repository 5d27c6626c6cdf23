// The desktop program's command line, parsed without Qt: the parse ends in a run, help, version
// or one usage error, and a run names only non-empty interfaces.

#include "FuzzArguments.h"
#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzArguments args(data, size);
    const CommandLine line = CommandLine::Parse(args.views);
    Require((line.action == CommandLine::Action::UsageError) == !line.error.empty());
    if (line.action == CommandLine::Action::Run) {
        for (const std::string& name : line.interfaces)
            Require(!name.empty());
    }
    return 0;
}
