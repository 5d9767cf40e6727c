#pragma once

#include <QList>

#include <optional>
#include <type_traits>
#include <utility>

namespace quellix {

// The order in which the per-item commission and performance rules are
// searched: the employee's own row, his job's row, the shop's default row
// (job -1), the same three again with card type 0 when a card type was
// given, and last the item's or the operation's own value. Every look-up and
// every editor that shows an inherited value walks this one list, so they
// cannot disagree about which rule wins.
class GainRulePrecedence
{
public:
    // In precedence order; the look-up statements number their levels so.
    enum class Level { Employee = 0, Job = 1, DefaultJob = 2, Own = 3 };

    struct Step
    {
        Level level = Level::Employee;
        int cardTypeId = 0;
        bool operator==(const Step &) const = default;
    };

    // The steps, first to last. `from` skips the levels before it in the
    // round of the given card type (an editor showing what an employee would
    // inherit starts at Level::Job); the card-type-0 round walks them all.
    static QList<Step> Steps(int cardTypeId, bool withDefault, bool withOwn, Level from = Level::Employee)
    {
        QList<Step> steps;
        auto round = [&](int cardType, Level first) {
            if (first <= Level::Employee)
                steps.append({Level::Employee, cardType});
            if (first <= Level::Job)
                steps.append({Level::Job, cardType});
            if (withDefault && first <= Level::DefaultJob)
                steps.append({Level::DefaultJob, cardType});
        };
        round(cardTypeId, from);
        if (cardTypeId != 0)
            round(0, Level::Employee);
        if (withOwn)
            steps.append({Level::Own, 0});
        return steps;
    }

    // The first step whose probe answers, with the answer; nothing when no
    // step does. `probe(step)` returns std::optional<T>.
    template <typename Probe>
    static auto Resolve(const QList<Step> &steps, Probe &&probe)
        -> std::optional<std::pair<typename std::invoke_result_t<Probe &, const Step &>::value_type, Step>>
    {
        for (const Step &step : steps) {
            if (auto answer = probe(step))
                return std::make_pair(*answer, step);
        }
        return std::nullopt;
    }
};

} // namespace quellix
