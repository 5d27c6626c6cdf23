// quellmark-scan's command line, as anyone may type it: the parse ends in a run, help, version or
// one usage error, and a run names only non-empty interfaces.

#include "FuzzArguments.h"
#include "ScanOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzArguments args(data, size);
    const ScanOptions::ParseResult parsed = ScanOptions::Parse(args.views);
    Require((parsed.action == ScanOptions::Action::UsageError) == !parsed.error.empty());
    if (parsed.action == ScanOptions::Action::Run) {
        for (const std::string& name : parsed.options.interfaces)
            Require(!name.empty());
        Require(parsed.options.interfaces.size() <= args.words.size());
    }
    return 0;
}
