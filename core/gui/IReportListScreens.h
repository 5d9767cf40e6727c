#pragma once

class QWidget;

namespace quellix {

// The list of the reports the database keeps for a function number, which
// other folders open (the check-work method's attendance reports). The
// report windows implement it; start-up hands it to whoever opens one.
class IReportListScreens
{
public:
    virtual ~IReportListScreens() = default;

    // Shows the function's report list modally.
    virtual void ShowReportList(int functionId, QWidget *parent) = 0;
};

} // namespace quellix
