#include "app/FirstPassHeadStart.h"

FirstPassHeadStart::~FirstPassHeadStart() {
    if (m_worker)
        m_worker->Cancel();
}

bool FirstPassHeadStart::Start(const ScanContext& context) {
    if (m_worker)
        return false;
    // The pass reads the adapter inventory itself, first thing: reading it here as well would only
    // hold the probes back (on Windows each reading asks the system's network service).
    m_tally.Reset();
    // Nobody is told when it ends: Finish waits for it.
    auto worker = std::make_unique<ScanWorker>(Tallying(context, m_tally), std::function<void()>{});
    if (!worker->Start())
        return false;
    m_worker = std::move(worker);
    return true;
}

PassCounts FirstPassHeadStart::Finish() {
    if (m_worker)
        m_worker->WaitForFinish({});
    return m_tally.Counts();
}
