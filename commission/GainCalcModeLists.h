#pragma once

namespace quellix {

class PickList;

// The fixed value lists of a commission calculation mode: which amount a
// commission and a turnover are computed from, and when a fixed commission
// applies. The mode editor and the rule editors fill their boxes from here,
// so the numbers stored in a mode and the texts shown for them never part.
class GainCalcModeLists
{
public:
    GainCalcModeLists() = delete;

    // 1 after discount, 2 before discount, 5 the turnover.
    static void GetGainBaseList(PickList &list);
    // 1 after discount, 2 before discount, 5 no turnover.
    static void GetTurnoverBaseList(PickList &list);
    // 1 after the commission is computed, 2 before the cost is.
    static void GetFixGainTimingList(PickList &list);
};

} // namespace quellix
