#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "会员卡余额提醒" / "会员卡剩余次数提醒": the money cards with a low balance
// (mode 1) or the count cards with few uses left (mode 2) in a range, with
// an SMS to one card's member or to all of them.
class TfrmMemberCardBalanceRemind : public QDialog
{
    Q_OBJECT

public:
    TfrmMemberCardBalanceRemind(MemberFormServices services, int mode, QWidget *parent = nullptr);

    // Opens the window of the mode with the reminder limit as the upper end.
    static void ShowBalanceRemind(const MemberFormServices &services, int mode, QWidget *parent = nullptr);

    void Load();
    void SendCurrent();
    void SendAll();
    // The SMS text with the card number filled in.
    QString SMSText(const QString &cardNo) const;

    QLineEdit *BeginEdit() const { return m_begin; }
    QLineEdit *EndEdit() const { return m_end; }
    QLabel *StatusLabel() const { return m_status; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *Button(const QString &caption) const { return MemberGrid::Button(this, caption); }
    MemTable &Cards() { return m_cards; }

private:
    void refresh();

    MemberFormServices m_s;
    int m_mode;
    MemTable m_cards;
    QList<MemberGrid::Column> m_columns;
    QLineEdit *m_begin;
    QLineEdit *m_end;
    QLabel *m_status;
    QTableWidget *m_grid;
};

} // namespace quellix
