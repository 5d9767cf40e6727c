#pragma once

#include "core/data/SheetRows.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace quellix {

class MemberCreditOperateTotal;
class SheetGrid;

// The members' credit and repayments of a business day or of all days
// ("会员挂帐操作汇总"), as the member web service reports them.
class Tfm_MemberCreditOperateTotal : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_MemberCreditOperateTotal(MemberCreditOperateTotal &total, QWidget *parent = nullptr);
    static void Execute(MemberCreditOperateTotal &total, QWidget *parent = nullptr);

    // "提取数据".
    void FetchClick();

    QComboBox *ComboBox_Date = nullptr;
    QRadioButton *RadioButton_Type0 = nullptr;
    QRadioButton *RadioButton_Type1 = nullptr;
    QRadioButton *RadioButton_Type2 = nullptr;
    QPushButton *btnFetch = nullptr;
    SheetGrid *Grid = nullptr;

private:
    void closeResult();

    MemberCreditOperateTotal &m_total;
    SheetRows m_rows;
};

} // namespace quellix
