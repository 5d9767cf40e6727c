/*
 * Prices an employee's turnover by bands, each band carrying rates, fixed amounts and a cost rate.
 * Rows come from and go back to m_rows; the arithmetic happens here. GetEmployeeTurnoverGain
 * chooses between two paths. Mode 1 sums the turnover of the period, split as asked, and sends
 * each part through CalcBandGain. The other modes go through PriceTurnoverGainLines, which prices
 * line by line, then store the lines and sum them from the store, in that order. Both paths settle
 * the terms of a band in BandParamsAt, so a change there reaches both.
 */
#include "TurnoverBandGains.h"

#include "core/tools/DelphiFormat.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/CommissionCodes.h"

#include <QHash>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace quellix {

using commission::RatePair;

namespace {

using Band = Tdm_DAO::TurnoverBand;

QString number(double value)
{
    return FloatToStr(value);
}

} // namespace

TurnoverBandGains::TurnoverBandGains(Tdm_DAO &rows) : m_rows(rows) {}

// ---------------------------------------------------------------------------
// Band terms and the commission of a turnover

TurnoverBandGains::BandGainParams TurnoverBandGains::BandParamsAt(const std::vector<Tdm_DAO::BandCandidate> &candidates,
                                                                double amount)
{
    // The first row of each candidate whose band holds the amount.
    const Tdm_DAO::BandCandidate *rule[5] = {};
    // A band holds its lower limit but not its upper one: with bands 0 to 1000 and 1000 to 2000,
    // an amount of 1000 belongs to the second. Slot 0 of the array stays empty so that the
    // candidate number is the index. When two rows of a candidate match, the earlier one wins, so
    // the row order counts.
    for (const Tdm_DAO::BandCandidate &row : candidates) {
        if (row.candidate >= 1 && row.candidate <= 4 && !rule[row.candidate] && row.begin <= amount
            && amount < row.end)
            rule[row.candidate] = &row;
    }
    // Each pair from the first of the employee's and the job's rules that
    // sets it, the job's whole-turnover rule last; the cost rate only from
    // the category rules.
    std::optional<RatePair> walkIn, designated;
    std::optional<double> cost;
    // Each term is searched for on its own. If candidate 1 sets only the walk-in pair and
    // candidate 3 sets both, the walk-in terms come from 1 and the designated ones from 3. A pair
    // is taken whole, so a rate is not mixed with the fixed amount of another rule, and a pair of
    // zeros that is set still ends the search.
    for (int k = 1; k <= 4; ++k) {
        if (!rule[k])
            continue;
        if (!walkIn)
            walkIn = rule[k]->walkIn;
        if (!designated)
            designated = rule[k]->designated;
        if (k <= 2 && !cost)
            cost = rule[k]->costRate;
    }
    BandGainParams params;
    if (walkIn)
        std::tie(params.gainRate, params.gainValue) = *walkIn;
    if (designated)
        std::tie(params.gainRateA, params.gainValueA) = *designated;
    params.costRate = cost.value_or(0.0);
    return params;
}

TurnoverBandGains::BandGainParams TurnoverBandGains::GetBandGainParams(int employeeId, bool distTurnoverMode,
                                                                       int itemKind, int turnoverCate, int billKind,
                                                                       int turnoverMode, double amount)
{
    // Asks m_rows for the candidates on each call. Loops over bands or lines should fetch them
    // once and call BandParamsAt, as the methods below do.
    return BandParamsAt(
        m_rows.GetBandCandidates(employeeId, distTurnoverMode, itemKind, turnoverCate, billKind, turnoverMode), amount);
}

double TurnoverBandGains::CalcBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                       int billKind, double turnover, bool designated, bool bandByBand,
                                       QStringList *details)
{
    // A table that was never built would pay nothing without a word.
    if (!m_rows.TurnoverGainSectionsLoaded())
        m_rows.LoadTurnoverGainSections();
    // The whole turnover, with neither an item kind nor a category, uses the bands kept under job
    // 0. Anything narrower uses the bands of the employee's job.
    const int job = itemKind != 0 || turnoverCate != 0 ? m_rows.BandJobOfEmployee(employeeId) : 0;
    const std::vector<Band> bands = m_rows.TurnoverGainSectionsOf(job);

    struct Terms
    {
        double rate, value, cost;
    };
    // The rules are read once for every band of this turnover.
    const std::vector<Tdm_DAO::BandCandidate> candidates =
        m_rows.GetBandCandidates(employeeId, distTurnoverMode, itemKind, turnoverCate, billKind, 1);
    auto termsOf = [&](const Band &band) {
        // The middle of the band, 1500 for 1000 to 2000, finds the rule that covers the band. The
        // turnover itself would not do: it may lie above the last band, and band by band it lies
        // outside the lower bands it has filled.
        const BandGainParams p = BandParamsAt(candidates, (band.begin + band.end) / 2);
        return designated ? Terms{p.gainRateA, p.gainValueA, p.costRate} : Terms{p.gainRate, p.gainValue, p.costRate};
    };
    auto addDetail = [&](const Band &band, const Terms &t, double money, double share, double base) {
        if (!details)
            return;
        QString line;
        Tvx_StrTools::SetParamValue(line, QStringLiteral("BeginTurnover"), number(band.begin));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("EndTurnover"), number(band.end));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("GainRate"), number(t.rate));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("GainValue"), number(t.value));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("CostRate"), number(t.cost));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("GainMoney"), number(money));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("SectionRate"), number(share));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("BaseMoney"), number(base));
        // Lines are added to what the list already holds, so one list can collect the bands of
        // several categories.
        details->append(line);
    };

    double result = 0;
    // Band by band, each slice is paid on the terms of its own band. With 10 % up to 1000, 20 %
    // from there to 2000 and no cost, a turnover of 1500 gives 100 + 100 = 200, while the other
    // way below pays 20 % on all of it, 300.
    if (bandByBand) {
        for (std::size_t i = 0; i < bands.size(); ++i) {
            const Band &band = bands[i];
            // Stopping here relies on the bands coming in ascending order.
            if (band.begin >= turnover)
                break;
            const bool last = i + 1 == bands.size();
            double base, share;
            if (turnover <= band.end || last) {
                // The last band also takes what lies above it.
                base = turnover - band.begin;
                // The share goes above 1 when the turnover passes the last band: 2500 in a band
                // from 1000 to 2000 gives a base of 1500 and a share of 1.5.
                share = base / (band.end - band.begin);
            } else {
                base = band.end - band.begin;
                share = 1;
            }
            const Terms t = termsOf(band);
            // A fixed amount wins over the rate and is paid by the filled share less the cost: 50
            // at a share of 0.5 with a cost rate of 20 gives 20. The whole-turnover way below pays
            // it in full. In the rate formula one division by 100 belongs to the rate, the other
            // to the cost.
            const double money = t.value > 0 ? t.value * share * (100 - t.cost) / 100
                                             : base * t.rate * (100 - t.cost) / 100 / 100;
            result += money;
            addDetail(band, t, money, share, base);
        }
        return result;
    }

    // No turnover earns no band commission, not even a band's fixed amount.
    if (turnover <= 0 || IsZeroMoney(turnover))
        return 0;
    // A turnover below the first band matches nothing and earns 0 without a detail line. The loop
    // does not stop at a match, so it counts on bands that do not overlap.
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band &band = bands[i];
        const bool last = i + 1 == bands.size();
        // The last band holds its own upper limit too, so a turnover right at
        // the top is not left without a band.
        if (!((band.begin <= turnover && turnover < band.end) || (last && turnover >= band.end)))
            continue;
        const Terms t = termsOf(band);
        result = t.value > 0 ? t.value : turnover * t.rate * (100 - t.cost) / 100 / 100;
        addDetail(band, t, result, turnover / (band.end - band.begin), turnover);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Pricing the lines of the detail modes

std::vector<TurnoverBandGains::TurnoverGainLine> TurnoverBandGains::PriceTurnoverGainLines(
    int calcMode, bool running, int employeeId, const QDateTime &start, const QDateTime &end, bool distSpecify,
    bool distBillKind, bool distTurnoverMode, bool includeCardOperates)
{
    std::vector<TurnoverGainLine> lines = m_rows.GetTurnoverGainLines(employeeId, start, end, includeCardOperates);
    // The lines are still returned, only without prices, so a caller gets the same rows for any
    // mode.
    if (calcMode < 2 || calcMode > 4)
        return lines;

    // The statistics category of an item category: the first one naming it.
    const bool byStatistics = m_rows.HasTurnoverCategories();
    QHash<int, int> statisticsOf;
    if (byStatistics)
        statisticsOf = m_rows.GetStatisticsCategoryOfItemCategories();

    // The groups priced together, each a list of rows in calculation order.
    // A card operation not booked as an item takes part in no group.
    const auto priced = [](const TurnoverGainLine &l) { return l.type != 2 || !l.dataType.isNull(); };
    // The groups point into the lines vector. Adding, removing or sorting lines after this would
    // leave the pointers dangling or on the wrong rows.
    std::vector<std::vector<TurnoverGainLine *>> groups;
    if (calcMode == 2) {
        groups.emplace_back();
        for (TurnoverGainLine &l : lines)
            if (priced(l))
                groups.back().push_back(&l);
    } else if (calcMode == 3) {
        for (const int kind : {0, 1}) {
            groups.emplace_back();
            // The null test is needed because a null value converts to 0 and would slip into the
            // first group. Lines of any other data type stay unpriced in this mode.
            for (TurnoverGainLine &l : lines)
                if (!l.dataType.isNull() && l.dataType.toInt() == kind)
                    groups.back().push_back(&l);
        }
    } else {
        // Holds the position of a group instead of a pointer to it, because adding a group can
        // move the others in memory.
        std::map<int, std::size_t> byKey;
        for (TurnoverGainLine &l : lines) {
            if (!priced(l))
                continue;
            // Must come before the look-up, which yields 0 for a missing category and would gather
            // all such lines in a group of their own.
            if (byStatistics && !statisticsOf.contains(l.itemCate))
                continue; // outside every statistics category: not priced
            const int key = byStatistics ? statisticsOf.value(l.itemCate) : l.itemCate;
            auto [it, added] = byKey.emplace(key, groups.size());
            if (added)
                groups.emplace_back();
            groups[it->second].push_back(&l);
        }
    }

    // The band rules of one look-up key are read once; each row then finds
    // its band among them in memory.
    using CandidatesKey = std::tuple<int, int, int, int>;
    std::map<CandidatesKey, std::vector<Tdm_DAO::BandCandidate>> candidates;
    // Employee and distTurnoverMode are the same for the whole call, so the key can leave them
    // out. The amount is left out too, as it only picks a band among the rows already read.
    auto termsFor = [&](int itemKind, int cate, int billKind, int mode, double amount) {
        const CandidatesKey key{itemKind, cate, billKind, mode};
        auto it = candidates.find(key);
        if (it == candidates.end())
            it = candidates.emplace(key, m_rows.GetBandCandidates(employeeId, distTurnoverMode, itemKind, cate, billKind, mode))
                     .first;
        return BandParamsAt(it->second, amount);
    };

    for (const auto &group : groups) {
        double groupTurnover = 0;
        int groupCount = 0;
        // Counts a bill when it differs from that of the line before, so the lines of one bill
        // must be adjacent within the group: bills 7, 7, 8 count 2, but 7, 8, 7 count 3.
        auto countIn = [](const TurnoverGainLine *line, const TurnoverGainLine *previous) {
            return previous == nullptr || previous->bill != line->bill ? 1 : 0;
        };
        // Not running, the total of the group is needed before its first line is priced. With two
        // lines of 600 and a band limit at 1000, both are then priced at 1200; running, the first
        // is priced at 600 and the second at 1200.
        if (!running) {
            const TurnoverGainLine *previous = nullptr;
            for (const TurnoverGainLine *line : group) {
                groupTurnover += line->turnover;
                groupCount += countIn(line, previous);
                previous = line;
            }
        }
        const TurnoverGainLine *previous = nullptr;
        for (TurnoverGainLine *line : group) {
            if (running) {
                groupTurnover += line->turnover;
                groupCount += countIn(line, previous);
            }
            previous = line;
            // Without the distinction, the rules of bill kind 1 serve every line.
            const int billKind = distBillKind ? line->billKind : 1;
            const bool designated = distSpecify && line->specify;
            const int itemKind = byStatistics ? 0 : line->itemCate;
            const int cate = byStatistics ? statisticsOf.value(line->itemCate) : 0;
            auto price = [&](int mode, double amount, QVariant &rateOut, QVariant &valueOut, QVariant &costOut,
                             QVariant &moneyOut) {
                // The amount only selects the band; the rate then applies to the line's own
                // turnover. A line of 200 at 10 % with a cost rate of 20 earns 16. A fixed amount
                // goes to every line of the group in full, without the cost.
                const BandGainParams p = termsFor(itemKind, cate, billKind, mode, amount);
                const double rate = designated ? p.gainRateA : p.gainRate;
                const double value = designated ? p.gainValueA : p.gainValue;
                // To the cent before it is told apart from nothing, so a
                // stray fraction never shows as a commission of 0.00.
                const double money = Money::round(value > 0 ? value
                    : rate > 0 ? line->turnover * rate / 100 * (100 - p.costRate) / 100
                               : 0.0);
                rateOut = positiveOrNull(rate);
                valueOut = positiveOrNull(value);
                costOut = positiveOrNull(p.costRate);
                moneyOut = positiveOrNull(money);
            };
            // A sum of many lines drifts off the cent (999.9999... for 1000):
            // the band that holds it is chosen on the cent.
            price(1, Money::round(groupTurnover), line->gainRate, line->gainValue, line->costRate, line->gainMoney);
            // The same line is priced a second time by the number of bills and keeps both results
            // side by side. The rules are looked up under mode 2 here and mode 1 above, so the two
            // sets do not mix in the cache.
            price(2, groupCount, line->gainRate2, line->gainValue2, line->costRate2, line->gainMoney2);
        }
    }
    return lines;
}

void TurnoverBandGains::CalcTurnoverGainDetails(int calcMode, bool running, int employeeId, const QDateTime &start,
                                                const QDateTime &end, bool perCategory, bool distSpecify,
                                                bool distBillKind, bool distTurnoverMode, bool includeCardOperates)
{
    Q_UNUSED(perCategory); // callers pass it; the calculation mode decides
    // Outside modes 2 to 4 the lines are stored as well, just without prices.
    m_rows.StoreTurnoverGainDetails(PriceTurnoverGainLines(calcMode, running, employeeId, start, end, distSpecify,
                                                           distBillKind, distTurnoverMode, includeCardOperates));
}

// ---------------------------------------------------------------------------
// The turnover commission of an employee for a period: the turnover figures
// the band settings ask for, split as they ask, priced by the bands.

void TurnoverBandGains::kindTurnoverBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                     int specifyStatus, bool progressive, const QDateTime &start,
                                     const QDateTime &end, int billKind, bool includeCardTurnover, bool skipZero,
                                     int &clientCount, double &turnover, double &gain, QStringList *details)
{
    double t = 0;
    m_rows.GetEmployeeTurnover(employeeId, itemKind, turnoverCate, specifyStatus, start, end, billKind, clientCount, t);
    // Card operations are walk-in turnover of no card bill.
    if (includeCardTurnover && (billKind == 0 || billKind == 1) && (specifyStatus == 0 || specifyStatus == 1)) {
        int cards = 0;
        double cardTurnover = 0;
        m_rows.GetEmployeeCardTurnover(employeeId, itemKind, turnoverCate, start, end, cards, cardTurnover);
        t += cardTurnover;
        clientCount += cards;
    }
    // The band is chosen on the cent: a sum of many lines drifts off it.
    t = Money::round(t);
    // Set before the range test: with an unknown specifyStatus the caller still gets the turnover,
    // while gain keeps the value it came in with, so the caller has to preset it.
    turnover = t;
    if (specifyStatus < 0 || specifyStatus > 2)
        return;
    // The exact comparison with 0 works because t has just been rounded to the cent. No bands are
    // read and no detail line is written then.
    if (skipZero && t == 0) {
        gain = 0;
        return;
    }
    // Turnover over all bill kinds (0) is priced by the rules of kind 1.
    gain = CalcBandGain(employeeId, distTurnoverMode, itemKind, turnoverCate, billKind == 2 ? 2 : 1, t,
                        specifyStatus == 2, progressive, details);
}

void TurnoverBandGains::CalcKindTurnoverBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                       int specifyStatus, bool progressive, const QDateTime &start,
                                       const QDateTime &end, int billKind, bool includeCardTurnover, double &turnover,
                                       double &gain, QStringList *details)
{
    int customers = 0;
    // Passes false for skipZero, so even a turnover of 0 goes through the bands, and drops the
    // customer count.
    kindTurnoverBandGain(employeeId, distTurnoverMode, itemKind, turnoverCate, specifyStatus, progressive, start, end,
                         billKind, includeCardTurnover, false, customers, turnover, gain, details);
}

void TurnoverBandGains::GetEmployeeTurnoverGainByBands(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                             int specifyStatus, bool progressive, bool includeCardTurnover,
                                             const QDateTime &start, const QDateTime &end, int billKind,
                                             int &clientCount, double &turnover, double &guestGain, double &gain,
                                             QStringList *details)
{
    // No separate guest commission is worked out: guestGain is 0 on return, and the whole amount
    // is in gain.
    guestGain = 0;
    kindTurnoverBandGain(employeeId, distTurnoverMode, itemKind, turnoverCate, specifyStatus, progressive, start, end,
                         billKind, includeCardTurnover, true, clientCount, turnover, gain, details);
}

void TurnoverBandGains::CalcCategoriesTurnoverBandGain(int employeeId, bool distTurnoverMode, int specifyStatus,
                                             bool progressive, const QDateTime &start, const QDateTime &end,
                                             int billKind, bool includeCardTurnover, double &turnover, double &gain,
                                             QStringList *details)
{
    const bool byStatistics = m_rows.HasAnyStatisticsCategory();
    turnover = 0;
    gain = 0;
    // Takes the same card flag as the pricing below, so the list of categories and the turnover
    // summed for them rest on the same choice.
    const QList<int> categories =
        m_rows.GetEmployeeTurnoverCategories(employeeId, start, end, byStatistics, includeCardTurnover);
    for (const int category : categories) {
        double t = 0, g = 0;
        // The category goes in as statistics category or as item kind, with 0 in the other place.
        // Each one is banded on its own turnover, so two categories of 600 do not reach a band
        // starting at 1000.
        CalcKindTurnoverBandGain(employeeId, distTurnoverMode, byStatistics ? 0 : category, byStatistics ? category : 0,
                                 specifyStatus, progressive, start, end, billKind, includeCardTurnover, t, g, details);
        turnover += t;
        gain += g;
    }
}

void TurnoverBandGains::CalcSplitTurnoverGain(int employeeId, bool distTurnoverMode, const QDateTime &start,
                                    const QDateTime &end, bool perCategory, bool splitByDesignation,
                                    bool splitByBillKind, int specifySelector, int billKindSelector, bool progressive,
                                    bool includeCardTurnover, double &turnover, double &gain)
{
    turnover = 0;
    gain = 0;
    QList<int> billKinds, designations;
    // Selector 0 asks for both kinds, 1 or 2 for just that one. Any other value leaves the list
    // empty, and a split over it then adds nothing.
    if (billKindSelector == 0 || billKindSelector == 1)
        billKinds << 1;
    if (billKindSelector == 0 || billKindSelector == 2)
        billKinds << 2;
    if (specifySelector == 0 || specifySelector == 1)
        designations << 1;
    if (specifySelector == 0 || specifySelector == 2)
        designations << 2;

    if (perCategory) {
        // The working lines of the categories are not wanted here.
        QStringList scratch;
        auto run = [&](int specify, int billKind) {
            double t = 0, g = 0;
            CalcCategoriesTurnoverBandGain(employeeId, distTurnoverMode, specify, progressive, start, end, billKind,
                                           includeCardTurnover, t, g, &scratch);
            turnover += t;
            gain += g;
        };
        // A selector matters only where its split is on; otherwise 0 is passed and that side is
        // not told apart. With both splits on and both selectors 0 there are four runs, each
        // finding its bands by its own part of the turnover.
        if (splitByDesignation && splitByBillKind) {
            for (const int specify : designations)
                for (const int billKind : billKinds)
                    run(specify, billKind);
        } else if (splitByDesignation) {
            for (const int specify : designations)
                run(specify, 0);
        } else if (splitByBillKind) {
            for (const int billKind : billKinds)
                run(0, billKind);
        } else {
            run(0, 0);
        }
        return;
    }

    // The whole turnover against the default bands.
    auto part = [&](int specify, bool withCards) {
        int customers = 0;
        double t = 0;
        m_rows.GetEmployeeTurnover(employeeId, 0, 0, specify, start, end, 0, customers, t);
        // Cards are added in the walk-in part or in the undivided one, never in the designated
        // part, so a split does not count them twice.
        if (withCards && includeCardTurnover) {
            int cards = 0;
            double cardTurnover = 0;
            m_rows.GetEmployeeCardTurnover(employeeId, 0, 0, start, end, cards, cardTurnover);
            t += cardTurnover;
        }
        turnover += t;
        // Item kind and category 0 lead to the bands of job 0, and the terms are those of bill
        // kind 1. No working lines are collected.
        gain += CalcBandGain(employeeId, distTurnoverMode, 0, 0, 1, t, specify == 2, progressive, nullptr);
    };
    if (splitByDesignation) {
        if (specifySelector == 0 || specifySelector == 1)
            part(1, true);
        if (specifySelector == 0 || specifySelector == 2)
            part(2, false);
    } else {
        part(0, true);
    }
}

void TurnoverBandGains::GetEmployeeTurnoverGain(int calcMode, int employeeId, const QDateTime &start, const QDateTime &end,
                                      bool perCategory, bool splitByDesignation, bool splitByBillKind,
                                      bool distTurnoverMode, int itemKind, int turnoverCate, int specifySelector,
                                      int billKindSelector, bool progressive, bool includeCardTurnover,
                                      int &clientCount, double &turnover, double &gain, double &gainByCount)
{
    // Mode 1 fills only turnover and gain, so the customer count and the commission by count stay
    // at these zeros. It does not look at itemKind and turnoverCate either.
    clientCount = 0;
    turnover = 0;
    gain = 0;
    gainByCount = 0;
    if (calcMode == 1) {
        CalcSplitTurnoverGain(employeeId, distTurnoverMode, start, end, perCategory, splitByDesignation,
                              splitByBillKind, specifySelector, billKindSelector, progressive, includeCardTurnover,
                              turnover, gain);
        return;
    }
    // Must run before the sum, which works on the lines stored here. In these modes progressive
    // means pricing each line at the total reached so far, not band by band.
    CalcTurnoverGainDetails(calcMode, progressive, employeeId, start, end, perCategory, splitByDesignation,
                            splitByBillKind, distTurnoverMode, includeCardTurnover);
    m_rows.SumTurnoverGainDetails(itemKind, turnoverCate, billKindSelector, specifySelector, turnover, clientCount, gain,
                           gainByCount);
}

} // namespace quellix
