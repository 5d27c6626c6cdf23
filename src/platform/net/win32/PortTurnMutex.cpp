/*
 * Takes a named session mutex per discovery port and returns it wrapped in a MutexTurn, whose
 * destruction releases and closes it. The wait polls the mutex in 20 ms slices, so the cancel
 * signal and the deadline are checked between slices.
 */
#include "platform/net/win32/PortTurnMutex.h"

#include "platform/net/CancelSignal.h"

#include <string>
#include <windows.h>

namespace {

constexpr DWORD kCancelPollSliceMs = 20;

class MutexTurn : public PortTurn {
public:
    explicit MutexTurn(HANDLE mutex) : m_mutex(mutex) {}
    ~MutexTurn() override {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
    MutexTurn(const MutexTurn&) = delete;
    MutexTurn& operator=(const MutexTurn&) = delete;

private:
    HANDLE m_mutex;
};

} // namespace

std::unique_ptr<PortTurn> WaitForPortTurnMutex(std::uint16_t port, std::chrono::milliseconds wait,
                                               const CancelSignal* cancel) {
    const std::wstring name = L"Local\\Quellmark-discovery-port-" + std::to_wstring(port);
    // The mutex is created unowned, or opened if another pass made it; only the wait below takes
    // it.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // A turn left by a pass that ended without giving it back (WAIT_ABANDONED) is a turn too.
        const DWORD got = WaitForSingleObject(mutex, kCancelPollSliceMs);
        if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED)
            return std::make_unique<MutexTurn>(mutex);
        // WAIT_FAILED, a raised signal or a passed deadline ends the loop. With a wait of 0 there
        // is a single 20 ms try.
        if (got != WAIT_TIMEOUT || (cancel && cancel->IsRaised()) || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    CloseHandle(mutex);
    return nullptr;
}
