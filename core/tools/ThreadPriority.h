#pragma once

namespace quellix {

// The seven thread priorities the background work is written with (0 idle,
// 1 lowest, 2 lower, 3 normal, 4 higher, 5 highest, 6 time-critical) mapped
// onto this platform's scheduling, for the calling thread.
class ThreadPriority
{
public:
    ThreadPriority() = delete;

    enum : int { Idle = 0, Lowest = 1, Lower = 2, Normal = 3, Higher = 4, Highest = 5, TimeCritical = 6 };

    // Idle work gets the smallest share of the processor, lower priorities a
    // smaller one than normal; none is ever left without a share, since any
    // may hold a lock the cashier waits for. Normal and above keep the
    // default, since raising a thread needs rights a shop computer's user
    // lacks.
    static void ApplyToCurrentThread(int priority);
};

} // namespace quellix
