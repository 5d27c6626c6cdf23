#include "app/FirstPassHeadStart.h"

#include "discovery/AdapterTable.h"

FirstPassHeadStart::~FirstPassHeadStart() {
    if (m_worker)
        m_worker->Cancel();
}

bool FirstPassHeadStart::Start(const ScanContext& context) {
    if (m_worker)
        return false;
    BuildAdapterTable(context.Adapters, context.Source);
    m_probes = 0;
    // Nobody is told when it ends: Finish waits for it.
    auto worker = std::make_unique<ScanWorker>(CountingProbes(context, m_probes), std::function<void()>{});
    if (!worker->Start())
        return false;
    m_worker = std::move(worker);
    return true;
}

int FirstPassHeadStart::Finish() {
    if (m_worker)
        m_worker->WaitForFinish({});
    return m_probes.load();
}
