// quellmark: the desktop program. Reads its command line, then runs the application object.

#include "app/CVornixApp.h"
#include "app/CommandLine.h"
#include "app/InterfaceNotices.h"
#include "app/ProcessObjects.h"
#include "platform/console/Console.h"
#include "platform/gui/DesktopDisplay.h"
#include "platform/net/SystemNetwork.h"
#include "platform/shell/OpenFileLimit.h"
#include "platform/shell/ProcessMemory.h"

#include <cstdio>
#include <string>

namespace {

CVornixApp theApp;

// Below this many open files the toolkit cannot even open the display and its bus connections.
constexpr unsigned long kFewestOpenFiles = 64;

} // namespace

int main(int argc, char** argv) {
    ReturnLargeBlocksWhenFreed();
    UseParentConsole();
    Utf8Arguments arguments(argc, argv);
    const CommandLine commandLine = CommandLine::Parse(arguments.Count(), arguments.Values());
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        std::fputs(CommandLine::UsageText().c_str(), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        std::fputs(CommandLine::VersionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "quellmark: %s\n%s", commandLine.error.c_str(),
                     CommandLine::UsageText().c_str());
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    // Before anything is opened: with too few descriptors the toolkit's libraries fail in ways that
    // say nothing true (or end the process by a signal).
    if (const unsigned long limit = RaiseOpenFileLimit(); limit < kFewestOpenFiles) {
        std::fprintf(stderr, "quellmark: only %lu files may be open at once (ulimit -n), too few to open the desktop; "
                     "it needs %lu\n", limit, kFewestOpenFiles);
        return 1;
    }

    ProcessObjects objects(commandLine.interfaces);
    objects.Verbose = commandLine.verbose;
    // A name that is no interface here is a mistake on the command line; probing the remaining
    // ones silently would hide it.
    const std::vector<std::string> missing = objects.Source.MissingInterfaces();
    if (!missing.empty()) {
        for (const std::string& name : missing)
            std::fprintf(stderr, "quellmark: no network interface named '%s'\n", name.c_str());
        return 2;
    }
    SetProcessObjects(&objects);
    // The first pass's probes go out now, before the toolkit opens the display and the window is
    // built, so that its reply wait covers both. Only in the copy that will show a window: with a
    // display that answers (a start that ends for the lack of one sends nothing) and once the
    // single-instance lock is ours (a second copy sends nothing either).
    if (DesktopDisplayAnswers() && objects.Instance.Claim())
        objects.HeadStart.Start(objects.MakeScanContext());
    // Said once the probes are out: it reads the adapters once more, which on Windows asks the
    // system's network service, and that wait belongs inside the reply wait, not before it. Read
    // through a source of its own, as the pass's thread may be reading the shared one.
    SystemAdapterSource noticeSource(commandLine.interfaces);
    ReportInterfacesWithoutIpv4(noticeSource, commandLine.interfaces, stderr);
    const int status = AfxWinMain(arguments.Count(), arguments.Values());
    SetProcessObjects(nullptr);
    return status;
}
