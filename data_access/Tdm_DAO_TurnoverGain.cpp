// The turnover commission of an employee for a period: the turnover figures
// the band settings ask for, split as they ask, priced by the bands.
#include "Tdm_DAO.h"

#include "core/tools/Money.h"

namespace quellix {

// Adds up the turnover of one category and designation, reports it, then prices it by the bands.
// The two public methods below differ only in what they do with a zero turnover and with the
// client count.
void Tdm_DAO::kindTurnoverBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                     int specifyStatus, bool progressive, const QDateTime &start,
                                     const QDateTime &end, int billKind, bool includeCardTurnover, bool skipZero,
                                     int &clientCount, double &turnover, double &gain, QStringList *details)
{
    double t = 0;
    // Sets the client count and the turnover afresh; the card figures are added on top.
    GetEmployeeTurnover(employeeId, itemKind, turnoverCate, specifyStatus, start, end, billKind, clientCount, t);
    // Card operations are walk-in turnover of no card bill.
    if (includeCardTurnover && (billKind == 0 || billKind == 1) && (specifyStatus == 0 || specifyStatus == 1)) {
        // Each card operation adds one to the client count, next to the distinct bills: 5 bills
        // and 2 operations make 7.
        int cards = 0;
        double cardTurnover = 0;
        GetEmployeeCardTurnover(employeeId, itemKind, turnoverCate, start, end, cards, cardTurnover);
        t += cardTurnover;
        clientCount += cards;
    }
    // The band is chosen on the cent: a sum of many lines drifts off it.
    t = Money::round(t);
    // Set before the early returns, so the caller gets the turnover even when no gain is worked
    // out.
    turnover = t;
    // For a designation outside 0 to 2 the gain is left as it was, so a caller that may pass one
    // must set it beforehand.
    if (specifyStatus < 0 || specifyStatus > 2)
        return;
    if (skipZero && t == 0) {
        gain = 0;
        return;
    }
    // Bill kinds 0 and 1 are both priced as 1, the kind that rules without a bill kind count as;
    // only 2 has rules of its own. The designated gain is used for designation 2 alone, so an
    // undivided turnover is priced like a walk-in one.
    gain = CalcBandGain(employeeId, distTurnoverMode, itemKind, turnoverCate, billKind == 2 ? 2 : 1, t,
                        specifyStatus == 2, progressive, details);
}

// Prices a turnover of zero as well and drops the client count.
void Tdm_DAO::CalcKindTurnoverBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                       int specifyStatus, bool progressive, const QDateTime &start,
                                       const QDateTime &end, int billKind, bool includeCardTurnover, double &turnover,
                                       double &gain, QStringList *details)
{
    int customers = 0;
    kindTurnoverBandGain(employeeId, distTurnoverMode, itemKind, turnoverCate, specifyStatus, progressive, start, end,
                         billKind, includeCardTurnover, false, customers, turnover, gain, details);
}

// Returns a gain of 0 for a zero turnover without looking at the bands. The guest gain is always 0
// here.
void Tdm_DAO::GetEmployeeTurnoverGainByBands(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                             int specifyStatus, bool progressive, bool includeCardTurnover,
                                             const QDateTime &start, const QDateTime &end, int billKind,
                                             int &clientCount, double &turnover, double &guestGain, double &gain,
                                             QStringList *details)
{
    guestGain = 0;
    kindTurnoverBandGain(employeeId, distTurnoverMode, itemKind, turnoverCate, specifyStatus, progressive, start, end,
                         billKind, includeCardTurnover, true, clientCount, turnover, gain, details);
}

// Each category is priced on its own turnover and the results are added. Two categories of 3000
// each are matched against the bands as 3000 twice, not as 6000 once.
void Tdm_DAO::CalcCategoriesTurnoverBandGain(int employeeId, bool distTurnoverMode, int specifyStatus,
                                             bool progressive, const QDateTime &start, const QDateTime &end,
                                             int billKind, bool includeCardTurnover, double &turnover, double &gain,
                                             QStringList *details)
{
    // One row under parent 100 is enough to switch from item categories to statistics categories.
    const bool byStatistics =
        scalarWith(QStringLiteral("select count(*) from BaseData where intParentID=100"), {}, 0).toInt() > 0;
    turnover = 0;
    gain = 0;
    // Every active statistics category; or the active item categories in
    // which the employee has sales (or card operations) in the period.
    static const QString sql = QStringLiteral(
        "select x.intID from BaseData x where (x.bitIsStoped=0) and (((@intMode=2) and "
        "(x.intParentID=@intTurnoverCateParentID)) or ((@intMode=1) and (x.intParentID in (3,4)) and ("
        "exists (select 1 from Sale_EntryEmployee a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID "
        "inner join Sale_Bill c on b.intBillID=c.intID inner join ProductItem d on b.intItemID=d.intID where "
        "(a.intEmployeeID=@intEmployeeID) and (d.intProItemType=x.intID) and (c.dtmFillDate>=@dtmStartDate) and "
        "(c.dtmFillDate<@dtmEndDate) and (c.intBackOut=0) and (c.dtmAccountTime is not null) and "
        "((@intIgnoreNotInStatiBill<>0) or (c.intInStati<>0))) or ((@intCalcCardTurnover is not null) and "
        "exists (select 1 from Member_CardOperateGainDetails a inner join Card_OperateRecords b on "
        "a.intCORID=b.intID inner join ProductItem d on a.intMapItemID=d.intID where "
        "(a.intEmployeeID=@intEmployeeID) and (a.bitValid<>0) and (d.intProItemType=x.intID) and "
        "(datetime(b.dtmBillDate)>=@dtmStartDate) and (datetime(b.dtmBillDate)<@dtmEndDate)))))) "
        "order by x.vhrCode");
    // The ids are gathered first, so the cursor is gone before the loop below runs its own
    // statements for each category.
    QList<int> categories;
    {
        DaoStatement &s = Statement(sql);
        SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
        SetParam(s, QStringLiteral("dtmStartDate"), start);
        SetParam(s, QStringLiteral("dtmEndDate"), end);
        SetParam(s, QStringLiteral("intMode"), byStatistics ? 2 : 1);
        SetParam(s, QStringLiteral("intTurnoverCateParentID"), 100);
        // With 0 the query leaves out bills that are kept out of the statistics.
        SetParam(s, QStringLiteral("intIgnoreNotInStatiBill"), 0);
        // The query tests this for null, not for its value, so cards are switched off with a null;
        // a 0 would still switch them on.
        SetParam(s, QStringLiteral("intCalcCardTurnover"), includeCardTurnover ? QVariant(1) : QVariant());
        DaoCursor c = s.open();
        while (c.next())
            categories << c.value(0).toInt();
    }
    // The id goes into one of the two arguments and the other is 0, meaning no restriction.
    // Passing it in both would demand a match on the item kind and on the statistics category at
    // once.
    for (const int category : categories) {
        // Reset for each category, so a call that leaves the gain alone adds 0 and not the
        // previous category's amount.
        double t = 0, g = 0;
        CalcKindTurnoverBandGain(employeeId, distTurnoverMode, byStatistics ? 0 : category, byStatistics ? category : 0,
                                 specifyStatus, progressive, start, end, billKind, includeCardTurnover, t, g, details);
        turnover += t;
        gain += g;
    }
}

// Cuts the turnover into parts, prices each part separately and adds up the results. A finer split
// can therefore land in lower bands than the same turnover taken whole.
void Tdm_DAO::CalcSplitTurnoverGain(int employeeId, bool distTurnoverMode, const QDateTime &start,
                                    const QDateTime &end, bool perCategory, bool splitByDesignation,
                                    bool splitByBillKind, int specifySelector, int billKindSelector, bool progressive,
                                    bool includeCardTurnover, double &turnover, double &gain)
{
    turnover = 0;
    gain = 0;
    // Selector 0 asks for both values, 1 or 2 for that one alone. A selector outside that range
    // leaves its list empty, and a split over it then adds nothing.
    QList<int> billKinds, designations;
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
        // With both splits and both selectors at 0 this makes four runs: walk-in and designated,
        // each for bill kinds 1 and 2.
        if (splitByDesignation && splitByBillKind) {
            for (const int specify : designations)
                for (const int billKind : billKinds)
                    run(specify, billKind);
        } else if (splitByDesignation) {
            // Without a bill kind split the part covers both kinds, so billKindSelector plays no
            // role.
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
        // Kind, category and bill kind are all 0 here, so the part takes in the employee's sales
        // of the given designation without further limits.
        GetEmployeeTurnover(employeeId, 0, 0, specify, start, end, 0, customers, t);
        // Card turnover may enter one part only, or it would be counted twice in the total.
        if (withCards && includeCardTurnover) {
            int cards = 0;
            double cardTurnover = 0;
            GetEmployeeCardTurnover(employeeId, 0, 0, start, end, cards, cardTurnover);
            t += cardTurnover;
        }
        turnover += t;
        gain += CalcBandGain(employeeId, distTurnoverMode, 0, 0, 1, t, specify == 2, progressive, nullptr);
    };
    // This path does not use the bill kind split or its selector.
    if (splitByDesignation) {
        if (specifySelector == 0 || specifySelector == 1)
            part(1, true);
        // Card operations are walk-in turnover, so the designated part goes without them.
        if (specifySelector == 0 || specifySelector == 2)
            part(2, false);
    } else {
        // Everything is priced as one amount: 4000 walk-in and 3000 designated meet the bands as
        // 7000.
        part(0, true);
    }
}

// Mode 1 works out the totals directly; the other modes build detail rows and sum them up.
void Tdm_DAO::GetEmployeeTurnoverGain(int calcMode, int employeeId, const QDateTime &start, const QDateTime &end,
                                      bool perCategory, bool splitByDesignation, bool splitByBillKind,
                                      bool distTurnoverMode, int itemKind, int turnoverCate, int specifySelector,
                                      int billKindSelector, bool progressive, bool includeCardTurnover,
                                      int &clientCount, double &turnover, double &gain, double &gainByCount)
{
    clientCount = 0;
    turnover = 0;
    gain = 0;
    gainByCount = 0;
    // The client count and the gain by count stay 0 in this mode, and the item kind and category
    // arguments are not used.
    if (calcMode == 1) {
        CalcSplitTurnoverGain(employeeId, distTurnoverMode, start, end, perCategory, splitByDesignation,
                              splitByBillKind, specifySelector, billKindSelector, progressive, includeCardTurnover,
                              turnover, gain);
        return;
    }
    // Has to run before the summing, which is given neither employee nor period and so depends on
    // the details left by this call. The selectors are not passed here; they only choose what is
    // summed.
    CalcTurnoverGainDetails(calcMode, progressive, employeeId, start, end, perCategory, splitByDesignation,
                            splitByBillKind, distTurnoverMode, includeCardTurnover);
    SumTurnoverGainDetails(itemKind, turnoverCate, billKindSelector, specifySelector, turnover, clientCount, gain,
                           gainByCount);
}

} // namespace quellix
