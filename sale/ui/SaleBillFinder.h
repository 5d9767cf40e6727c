#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class TDM_Sale;

// The cashier's find dialog: the query list over the saved bills with their
// numbers, buyer, totals and who made and settled them. The bill viewed is
// chosen once the cashier may leave the shown one; the add command asks for
// a new bill instead.
class SaleBillFinder
{
public:
    struct Choice
    {
        int billId = 0;
        bool newBill = false;
    };

    SaleBillFinder() = delete;
    static Choice Execute(TDM_Sale &sale, const QString &title, const std::function<bool()> &mayLeave, QWidget *parent);
};

} // namespace quellix
