#pragma once

#include "MemberRemindWindow.h"

namespace quellix {

// "会员卡余额提醒" / "会员卡剩余次数提醒": the money cards with a low balance
// (mode 1) or the count cards with few uses left (mode 2) in a range, with
// an SMS to one card's member or to all of them.
class TfrmMemberCardBalanceRemind : public MemberRemindWindow
{
    Q_OBJECT

public:
    TfrmMemberCardBalanceRemind(MemberFormServices services, int mode, QWidget *parent = nullptr);

    // Opens the window of the mode with the reminder limit as the upper end.
    static void ShowBalanceRemind(const MemberFormServices &services, int mode, QWidget *parent = nullptr);

    void Load() override;
    // The SMS text with the card number filled in.
    QString SMSText(const QString &cardNo) const;

    QLabel *StatusLabel() const { return m_status; }
    MemTable &Cards() { return m_rows; }

private:
    QString currentText() const override;
    QString allText() const override;

    int m_mode;
};

} // namespace quellix
