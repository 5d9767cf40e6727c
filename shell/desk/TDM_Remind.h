#pragma once

#include <array>
#include <atomic>

namespace quellix {

// The seven reminder counters of the desk by category (1 birthdays, 2
// customer reminders, 3 low balance, 4 low counts, 5 long absent, 6 stock
// below its alert, 7 members with credit). The reminder worker writes them;
// the desk reads them once the worker has finished.
class TDM_Remind
{
public:
    // Every figure back to 0, as before the first run of the worker.
    void Init()
    {
        for (auto &count : m_counts)
            count.store(0);
    }
    int Count(int category) const
    {
        return category >= 1 && category <= 7 ? m_counts[std::size_t(category)].load() : 0;
    }
    void SetCount(int category, int value)
    {
        if (category >= 1 && category <= 7)
            m_counts[std::size_t(category)].store(value);
    }

private:
    std::array<std::atomic<int>, 8> m_counts{};
};

} // namespace quellix
