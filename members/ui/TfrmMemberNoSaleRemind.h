#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "顾客久未来消费提醒": the customers who have not come for a number of
// days, all of them or only those with or without a card, with an SMS
// inviting one or all of them back.
class TfrmMemberNoSaleRemind : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMemberNoSaleRemind(MemberFormServices services, QWidget *parent = nullptr);

    // Opens the window from the absence limit and loads.
    static void ShowNoSaleRemind(const MemberFormServices &services, QWidget *parent = nullptr);

    void Load();
    void SendCurrent();
    void SendAll();
    // 0 all customers, 1 with a card, 2 without.
    void ShowKind(int kind);
    QString SMSText(const QString &absence) const;

    QLineEdit *BeginEdit() const { return m_begin; }
    QLineEdit *EndEdit() const { return m_end; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *Button(const QString &caption) const { return MemberGrid::Button(this, caption); }
    MemTable &Members() { return m_members; }

private:
    void refresh();

    MemberFormServices m_s;
    MemTable m_members;
    QList<MemberGrid::Column> m_columns;
    QLineEdit *m_begin;
    QLineEdit *m_end;
    QButtonGroup *m_kind;
    QTableWidget *m_grid;
};

} // namespace quellix
