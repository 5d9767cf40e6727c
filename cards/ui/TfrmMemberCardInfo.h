#pragma once

#include "CardIssueFormServices.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quellix {

class TFram_MemberCardInfo;
class TFram_MemberInfo;

// "会员卡信息": a new card of one sale kind for a customer, the customer
// above and the card with its first deposit below. "应用" issues the card
// and starts another of the same kind; "确定(&O)" issues it and closes.
class TfrmMemberCardInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardInfo(const CardIssueFormServices &services, QWidget *parent = nullptr);

    // Shows a card (0: a new card of the sale kind for a customer; member 0:
    // a new customer, with MemberName and MobilePhone from `params`); the id
    // of the card issued or saved last, 0 when none.
    static int ExecuteNew(const CardIssueFormServices &services, int cardId, int memberId, const QString &params,
                          int cardTypeId, int saleType, QWidget *parent = nullptr);

    void Prepare(int memberId, const QString &params, int cardTypeId, int saleType);
    void PrepareCard(int cardId);
    QLabel *lblShopCard = nullptr;
    // Saves the customer when changed and issues the card; false when
    // something was refused (the refusal is shown).
    bool Save();
    int CardID() const { return m_cardId; }

    TFram_MemberInfo *CustomerFrame() const { return m_customer; }
    TFram_MemberCardInfo *CardFrame() const { return m_card; }
    QPushButton *btnApply = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    const CardIssueFormServices &m_s;
    TFram_MemberInfo *m_customer = nullptr;
    TFram_MemberCardInfo *m_card = nullptr;
    int m_memberId = 0;
    int m_saleType = 1;
    int m_cardTypeId = 0;
    int m_cardId = 0;
};

} // namespace quellix
