#pragma once

// The desktop program's first pass, started from main() before the toolkit opens the display:
// its one-second reply wait then covers the toolkit's start, the pictures and the window's
// set-up, and the window appears that much sooner. The main window takes the pass over where it
// would have run its own and waits for it there, so the result and what the user sees stay the
// same. Whether to start it at all is main()'s decision (only the copy that will show a window).

#include "discovery/ScanContext.h"
#include "discovery/ScanWorker.h"

#include <atomic>
#include <memory>

class FirstPassHeadStart {
public:
    FirstPassHeadStart() = default;
    // A pass still running is cancelled and waited for.
    ~FirstPassHeadStart();
    FirstPassHeadStart(const FirstPassHeadStart&) = delete;
    FirstPassHeadStart& operator=(const FirstPassHeadStart&) = delete;

    // Starts one pass on a thread of its own; the pass rebuilds the context's adapter inventory as
    // its first step. False, with nothing started, when no thread could be made or one was
    // started before.
    bool Start(const ScanContext& context);
    bool IsStarted() const { return m_worker != nullptr; }

    // Returns once the pass has ended: the probes it sent (none when none was started) and
    // whether our port was in use.
    PassCounts Finish();

private:
    PassTally m_tally;
    std::unique_ptr<ScanWorker> m_worker;
};
