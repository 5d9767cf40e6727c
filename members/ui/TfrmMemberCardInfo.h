#pragma once

#include "MemberFormServices.h"

#include <QDialog>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;

namespace quellix {

class IMemberCardFrame;
class MemTable;
class TFram_MemberInfo;

// "会员卡信息": one member card with the customer it belongs to. The
// customer is written first and the card second, so a card never names a
// customer that is not stored; a customer saved before its card was refused
// stays saved and the next try writes it as an edit. "应用" makes card after
// card for new customers without closing.
class TfrmMemberCardInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardInfo(MemberFormServices services, QWidget *parent = nullptr);
    ~TfrmMemberCardInfo() override;

    // The card saved with "确定(&O)"; after a cancel the last card made with
    // "应用" (0 when none). `params` may carry MemberName and MobilePhone.
    static int ExecuteNew(const MemberFormServices &services, int cardId, int memberId, int saleType, int cardTypeId,
                          bool canApply, const QString &params = QString(), QWidget *parent = nullptr);
    // The same for a card list: every card made is appended to `dataset`.
    static int ExecuteToDataSet(const MemberFormServices &services, int cardId, int memberId, MemTable *dataset,
                                bool canApply, int cardTypeId, int saleType, QWidget *parent = nullptr);

    void Prepare(int cardId, int memberId, int saleType, int cardTypeId, bool canApply, const QString &params);
    void SetTargetDataSet(MemTable *dataset) { m_target = dataset; }
    // Raises what fails; the dialog shows it and closes shortly after.
    void Setup();
    void btnOKClick();
    void btnApplyClick();
    void btnSelectMemberClick();
    void btnNewMemberClick();
    void btnPSWSafeClick();
    void btnPackageBalanceClick();
    void ChangeCardOwner();
    int Result() const;
    int LastAppliedCardID() const { return m_lastAppliedId; }

    // Picks an existing customer (0: none); the member list by default.
    std::function<int(QWidget *parent)> SelectMemberID;
    // Asks for the password-protection code; the dialog by default.
    std::function<bool(QString &code, QWidget *parent)> AskPSWSafe;

    TFram_MemberInfo *MemberFrame() const { return m_memberFrame; }
    IMemberCardFrame &CardFrame() const { return *m_cardFrame; }
    QPushButton *OKButton() const { return m_ok; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *PSWSafeButton() const { return m_pswSafe; }
    QPushButton *SelectMemberButton() const { return m_selectMember; }
    QPushButton *NewMemberButton() const { return m_newMember; }
    QPushButton *PackageBalanceButton() const { return m_packageBalance; }
    QLabel *OtherShopLabel() const { return m_otherShop; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Saves customer then card; the card's id, 0 when it stayed unsaved.
    int SaveAll();
    QString MakeCardNO() const;
    void markChosen(QPushButton *chosen);
    bool purview(int functionId) const;

    MemberFormServices m_s;
    TFram_MemberInfo *m_memberFrame = nullptr;
    std::unique_ptr<IMemberCardFrame> m_cardFrame;
    QGroupBox *m_memberGroup = nullptr;
    QPushButton *m_selectMember = nullptr;
    QPushButton *m_newMember = nullptr;
    QPushButton *m_pswSafe = nullptr;
    QPushButton *m_packageBalance = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_otherShop = nullptr;

    int m_cardId = 0;
    int m_memberId = 0;
    int m_saleType = 1;
    int m_cardTypeId = 0;
    bool m_canApply = false;
    QString m_params;
    bool m_weixinPay = false;
    bool m_alipay = false;
    bool m_cardReadOnly = false;
    bool m_memberReadOnly = false;
    bool m_changeMember = false;
    bool m_setupDone = false;
    // The card number as the set-up left it: one typed since is asked about
    // before Esc drops it.
    QString m_shownCardNO;
    int m_savedId = 0;
    int m_lastAppliedId = 0;
    MemTable *m_target = nullptr;
};

} // namespace quellix
