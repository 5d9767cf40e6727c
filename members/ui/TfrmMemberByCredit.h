#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QDoubleSpinBox;
class QTableWidget;

namespace quellix {

class TFram_Pagination;

// "顾客挂账欠款列表": the customers whose outstanding credit lies in a range,
// 30 to a page, with an SMS about the debt to one or to the whole page and
// the repayment of one customer's credit.
class TfrmMemberByCredit : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PageSize = 30;

    TfrmMemberByCredit(MemberFormServices services, QWidget *parent = nullptr);

    // Shows the list of the range, searched at once.
    static void Execute(const MemberFormServices &services, double lower, double upper, QWidget *parent = nullptr);

    void SetRange(double lower, double upper);
    void Search();
    void LoadPage(int page);
    // The SMS text of the current row: name, then the amount owed.
    QString SMSText() const;
    bool SendToCurrent(bool interactive, QString &outcome);
    void btnSMSClick();
    void btnMassSMSClick();
    void btnCreditClick();

    MemTable &Page() { return m_page; }
    TFram_Pagination *Pagination() const { return m_pagination; }
    QTableWidget *Grid() const { return m_grid; }
    QDoubleSpinBox *LowerEdit() const { return m_lower; }
    QDoubleSpinBox *UpperEdit() const { return m_upper; }

private:
    void refresh();
    void runCommand(const std::function<void()> &command);

    MemberFormServices m_s;
    MemTable m_page;
    QString m_template;
    QList<MemberGrid::Column> m_columns;
    QDoubleSpinBox *m_lower = nullptr;
    QDoubleSpinBox *m_upper = nullptr;
    TFram_Pagination *m_pagination = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace quellix
