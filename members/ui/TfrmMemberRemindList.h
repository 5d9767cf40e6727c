#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"

#include "core/data/MemTable.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include "core/tools/Hook.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

// "顾客提醒": the reminders the shop set for its customers, today's or all,
// for one customer or all, with the SMS of one reminder or of every listed
// one.
class TfrmMemberRemindList : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberRemindList(MemberFormServices services, QWidget *parent = nullptr);

    static void Execute(const MemberFormServices &services, int memberId, const QDate &date, QWidget *parent = nullptr);

    // Fills the customer lists and loads the reminders of the customer due
    // on the date (an invalid date: every date).
    void Prepare(int memberId, const QDate &date);
    void LoadReminds();
    void btnTodayClick();
    void btnAllClick();
    void FilterChanged();
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSMSClick();
    void btnMassSMSClick();
    void btnSaleLogClick();

    MemTable &Reminders() { return m_reminds; }
    QComboBox *FilterCombo() const { return m_filter; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *Footer() const { return m_footer; }
    // Each text of the mass-SMS wait window as it is shown.
    Hook<void(const QString &)> OnWaitText{"TfrmMemberRemindList::OnWaitText"};
    // The consumption history of a customer name; the form's own by default.
    std::function<void(const QString &name)> ShowSaleLog;

private:
    void refresh();
    void sendOne(int row, bool interactive);

    MemberFormServices m_s;
    MemTable m_reminds;
    QMap<int, QString> m_captions;
    QList<MemberGrid::Column> m_columns;
    int m_memberId = 0;
    QDate m_date;
    bool m_ready = false;
    QComboBox *m_filter = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace quellix
