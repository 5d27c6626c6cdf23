#pragma once

// Turns wheel distances into whole line steps. A notch of an ordinary wheel is WHEEL_DELTA; a
// high-resolution wheel or a touchpad reports fractions of it, which add up until they make a
// whole step, so a slow swipe scrolls as far as a fast one. Turning back drops what was gathered in
// the other direction: a step the user is moving away from must not fire late.

#include "platform/base/WinTypes.h"

class WheelSteps {
public:
    // The whole steps that `delta` completes: positive away from the user (up), negative towards.
    int Add(int delta) {
        if ((delta > 0 && m_rest < 0) || (delta < 0 && m_rest > 0)) {
            m_rest = 0;
        }
        m_rest += delta;
        const int steps = m_rest / WHEEL_DELTA;
        m_rest -= steps * WHEEL_DELTA;
        return steps;
    }
    void Reset() { m_rest = 0; }

private:
    int m_rest = 0;
};
