#pragma once

#include "CardIssueFormServices.h"
#include "members/ui/IMemberCardFrame.h"

#include <memory>

namespace quellix {

class TFram_MemberCardInfo;

// The card-issue frame as the member card dialog hosts it: the dialog
// decides whose card it is and the order of saving, the frame keeps the
// card's fields, checks and first deposit.
class MemberCardFrameAdapter : public IMemberCardFrame
{
public:
    MemberCardFrameAdapter(const CardIssueFormServices &services, QWidget *parent);

    static std::unique_ptr<IMemberCardFrame> Make(const CardIssueFormServices &services, QWidget *parent)
    {
        return std::make_unique<MemberCardFrameAdapter>(services, parent);
    }

    TFram_MemberCardInfo *Frame() const { return m_frame; }

    QWidget *Widget() override;
    void LoadCard(int cardId, int saleType, bool weixinPay, bool alipay, int cardTypeId) override;
    bool ValidateInput() override;
    int SaveCard(QString &message) override;
    void SetReadOnly(bool readOnly) override;
    void SetOnMakeCardNO(std::function<QString()> generator) override;
    int CardID() const override;
    QString CardNO() const override;
    void SetCardNO(const QString &cardNo) override;
    int MemberID() const override;
    void SetMemberID(int memberId) override;
    void SetMemberName(const QString &name) override;
    QString PSWSafe() const override;
    void SetPSWSafe(const QString &code) override;
    void SetCanInputFirstMoney(bool can) override;
    void SetDefGainType(int gainType) override;
    bool IsLocalShopCard() const override;
    bool IsSharedCard() const override;
    QString CardShopName() const override;
    MemTable &CardRecord() override;

private:
    const CardIssueFormServices &m_s;
    TFram_MemberCardInfo *m_frame;
    std::function<QString()> m_makeCardNO;
    int m_savedId = 0;
};

} // namespace quellix
