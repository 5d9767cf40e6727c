#pragma once

#include "CardIssueFormServices.h"
#include "cards/MemberCardIssue.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellix {

class Tfrm_MultiPersGain;

// The card half of the card dialog for a new card of one sale kind: number,
// card type, password, validity, credit and options, the first deposit and
// the employees who earn its commission. Saving hands the input to the
// card issue; the frame itself writes nothing.
class TFram_MemberCardInfo : public QWidget
{
    Q_OBJECT
public:
    TFram_MemberCardInfo(const CardIssueFormServices &services, QWidget *parent = nullptr);
    ~TFram_MemberCardInfo() override;

    // Fills the frame for a new card of the sale kind; a card type id that
    // is not offered (another kind, stopped) is dropped.
    void LoadCard(int saleType, int cardTypeId);
    // Shows an existing card for its editable fields; the text the dialog
    // shows for a card of another shop ("异店卡..."), empty for its own.
    QString LoadExisting(int cardId);
    int CardID() const { return m_cardId; }
    // The card shown, and whose it is (LoadExisting).
    MemTable &CardRecord() { return m_card; }
    bool OwnShopCard() const { return m_ownShop; }
    bool SharedCard() const { return m_shared; }
    // The input as an issue request; raises the first failed check.
    MemberCardIssue::Request Input() const;
    // Raises the first check message; false when the first deposit credits
    // far more than is paid and the user did not confirm it.
    bool ValidateInput();
    // The new card's id, 0 when nothing was saved; `message` holds what the
    // dialog shows.
    int SaveCard(QString &message);
    void ApplyCardType(int cardTypeId);
    void SetReadOnly(bool readOnly);
    // Shows whether the number may be used; `asked`: by the button.
    bool ShowCardNOCheck(bool asked);

    int MemberID = 0;
    QString MemberName;
    QString SafeKey;

    QLineEdit *edtCardNO = nullptr;
    QPushButton *btnCheckCardNO = nullptr;
    QLabel *lblCardNOCheck = nullptr;
    QComboBox *C_CardType = nullptr;
    QDoubleSpinBox *edtDiscount = nullptr;
    QDoubleSpinBox *edtCredit = nullptr;
    QWidget *pnlTimeRate = nullptr;
    QDoubleSpinBox *DBNEh_TimeMoney = nullptr;
    QDoubleSpinBox *DBNEh_TimeRate = nullptr;
    QCheckBox *chkLifeLimit = nullptr;
    QDateEdit *edtLifeTerminate = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtPassword2 = nullptr;
    QLineEdit *cxCE_FUNDMoney = nullptr;
    QLineEdit *cxCE_AccountMoney = nullptr;
    QComboBox *C_PayMode = nullptr;
    QLabel *lblPoints = nullptr;
    QLineEdit *edtPoints = nullptr;
    QWidget *pnlFundMode = nullptr;
    QComboBox *C_SelFundModeSet = nullptr;
    QPushButton *btnSelFundModeSet = nullptr;
    QCheckBox *DBCheckBoxEh_CanSendNotifySMS = nullptr;
    QCheckBox *DBCheckBoxEh_CanDeductSCharge = nullptr;
    QGroupBox *grpParentCard = nullptr;
    QLineEdit *edtParentCardNo = nullptr;
    QPushButton *Btn_SetParentCard = nullptr;
    QGroupBox *grpGain = nullptr;
    QRadioButton *rbNewCard = nullptr;
    QRadioButton *rbSaveMoney = nullptr;
    QLineEdit *edtGainBase = nullptr;
    Tfrm_MultiPersGain *frm_MultiPersGain1 = nullptr;

private:
    void setupAmountControls();
    void updateGainBase();
    void loadGainRoles();
    void selectFundMode();
    void editFundMode();
    // "主卡绑定": binds the master card checked with the server, or clears it.
    void SetParentCardClick();
    int ParentCardID() const { return m_parentCardId; }
    int gainKind() const;
    int writeGains(int recordId, double base);

    const CardIssueFormServices &m_s;
    MemberCardIssue::Settings m_settings;
    int m_saleType = 1;
    bool m_loaded = false;
    bool m_readOnly = false;
    double m_baseValue = 0;
    MemberCardIssue::Request m_type; // what the chosen card type gave
    QStringList m_fundLines;
    double m_presentMoney = 0;
    double m_presentCent = 0;
    // The card the commission rows are written for.
    int m_savingCardId = 0;
    QString m_savingCardNo;
    int m_mapItemId = 0;
    int m_parentCardId = 0;
    void showParentCard();
    // The existing card shown (0: a new one) and what it was loaded with.
    int m_cardId = 0;
    int m_loadedCardTypeId = 0;
    bool m_ownShop = true;
    bool m_shared = false;
    MemTable m_card;
    QList<QWidget *> m_newCardOnly;
};

} // namespace quellix
