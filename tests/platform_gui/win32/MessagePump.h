#pragma once

// The tests' message loop: the thread's queued messages dispatched until a condition holds.

#include <windows.h>

#include <functional>

// Dispatches the thread's messages until done() holds (true) or limitMs have passed (false).
inline bool PumpUntil(const std::function<bool()>& done, ULONGLONG limitMs = 2000) {
    const ULONGLONG end = ::GetTickCount64() + limitMs;
    while (!done()) {
        if (::GetTickCount64() > end) {
            return false;
        }
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    }
    return true;
}
