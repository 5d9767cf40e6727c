#pragma once

#include "MemberRemindWindow.h"

class QButtonGroup;

namespace quellix {

// "顾客久未来消费提醒": the customers who have not come for a number of
// days, all of them or only those with or without a card, with an SMS
// inviting one or all of them back.
class TfrmMemberNoSaleRemind : public MemberRemindWindow
{
    Q_OBJECT

public:
    explicit TfrmMemberNoSaleRemind(MemberFormServices services, QWidget *parent = nullptr);

    // Opens the window from the absence limit and loads.
    static void ShowNoSaleRemind(const MemberFormServices &services, QWidget *parent = nullptr);

    void Load() override;
    // 0 all customers, 1 with a card, 2 without.
    void ShowKind(int kind);
    QString SMSText(const QString &absence) const;

    MemTable &Members() { return m_rows; }

private:
    QString currentText() const override;
    QString allText() const override;

    QButtonGroup *m_kind;
};

} // namespace quellix
