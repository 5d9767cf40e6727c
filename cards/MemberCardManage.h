#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include "core/tools/Hook.h"

namespace quellix {

class ICardFaceToFacePay;
class ICardManageContext;
class TDM_Member;
class TMemberController;
class Tdm_AccountMgr;
class Tdm_DAO;

// What the card-operation rules use of their neighbours; start-up hands in
// the program's modules, tests their own. Every module is required, so a
// set without one does not compile.
struct MemberCardManageServices
{
    TDM_Member &member;
    Tdm_AccountMgr &accounts;
    TMemberController &controller;
    Tdm_DAO &dao;
    ICardManageContext &context;
    ICardFaceToFacePay &wallet;
    // The owning window's part of an operation: writing the commission rows
    // of the serving employees for a card operation record (the number of
    // rows written; none: no rows), and its Yes/No to a question ("提示";
    // none: nothing is changed).
    std::function<int(int operateRecordId)> saveGainRoles{};
    std::function<bool(const QString &question)> askYesNo{};
};

// The rules of the card-operation window: finding and loading one card, then
// one operation on it (deposit, withdrawal, loss, activation, change, return,
// password and its protection code), each with its checks in a fixed order
// and the first refusal as the message. It holds the loaded card as the
// member-card service sent it; the window only shows it and the inputs.
class MemberCardManage
{
public:
    enum Page { pgDeposit = 1, pgWithdrawal, pgLoss, pgActivate, pgChange, pgReturn, pgPassword, pgPoints };
    // The field a refusal sends the user to.
    enum Focus { fcNone = 0, fcCardNO, fcPassword, fcAmount, fcNewCardNO, fcNewPassword };

    struct Outcome
    {
        bool ok = false;
        QString message;
        Focus focus = fcNone;
        // Failures after the operation went through, shown before the message.
        QStringList warnings;
        // The deposit bill or the withdrawal record written, for its print.
        int billId = 0;
    };

    // What the deposit page holds; an empty edit is no value.
    struct DepositInput
    {
        std::optional<double> paid;      // "存款实收"
        std::optional<double> credited;  // "充值金额"
        double points = 0;               // "送 积 分"
        double presentMoney = 0;         // "赠送金额"
        double repayment = 0;            // "本次还款"
        int payMode = 1;
        QString mixedText;               // the mixed payment's parameter text
    };

    MemberCardManage(MemberCardManageServices services, Page page);
    MemberCardManage(const MemberCardManage &) = delete;
    MemberCardManage &operator=(const MemberCardManage &) = delete;

    static QString PageCaption(Page page);   // "会员卡管理-存款" ...
    static QString PageTab(Page page);       // "存款" ...
    static std::optional<Page> PageOfFunction(int functionId);
    Page page() const { return m_page; }

    // ---- finding and loading ------------------------------------------
    // Whether the page asks the card password (the deposit page only with
    // setting 610).
    bool NeedsPassword() const;
    bool LoadCardByNumber(const QString &cardNo, const QString &password, QString &message);
    // What LoadCardByNumber says when the password it needs is empty.
    static QString EmptyPasswordText();
    bool LoadCardWithoutPassword(const QString &cardNo, QString &message);
    bool LoadCardToForm(int cardId);
    // Before every operation: the typed number must be the loaded card's.
    Outcome LoadCardByNO(const QString &typedNo, const QString &password);
    void ResetForm();
    void CardNOChanged() { m_chosenWithoutPassword = false; }
    // A card found by fingerprint: loaded without its password.
    bool ChooseCardWithoutPassword(const QString &cardNo, QString &message);
    bool ChosenWithoutPassword() const { return m_chosenWithoutPassword; }
    // Called by the window when a typed number belongs to no card: the
    // number whose operation log to offer.
    Hook<void(const QString &cardNo)> OnUnknownCardNO{"MemberCardManage::OnUnknownCardNO"};

    bool HasCard() const { return cardId() > 0; }
    int cardId() const;
    QVariant card(const QString &field) const { return m_card.value(field); }
    QString cardText(const QString &field) const { return m_card.value(field).toString(); }
    const QVariantMap &cardRow() const { return m_card; }
    int saleType() const;
    bool isDisabled() const;
    // The user's Yes to a question before a change of the card; without a
    // way to ask, nothing is changed.
    bool confirmed(const QString &question) const;
    // "可取金额": a package card's valid paid money, else FundSurplus2.
    double Withdrawable() const;
    bool OwesCredit() const;       // the repayment field is usable
    bool HasSafeKey() const;
    bool PresentAlone() const;     // the card type gives present money apart

    // ---- deposit ----------------------------------------------------------
    // "全部还款": the paid amount, at most the owed credit.
    double FullRepayment(double paid) const;
    // The count-card times a paid amount buys.
    static int CountCardTimes(double paid, double timeRate, double timeMoney);
    // The package card's account lines for a deposit.
    static QStringList PackageFundLines(double credited, double paid, double points, double presentMoney);
    // A credit of more than twice the money paid is most often a paid amount
    // typed onto a credited amount that was not replaced ("500500" for 500):
    // the window asks, in these words, before it is booked.
    static bool CreditFarAbovePaid(double paid, double credited);
    static QString CreditFarAbovePaidQuestion(double paid, double credited);
    Outcome DepositClick(const QString &typedNo, const QString &password, const DepositInput &input);
    Outcome Deposit(const DepositInput &input);

    // ---- withdrawal ---------------------------------------------------------
    Outcome WithdrawalClick(const QString &typedNo, const QString &password, std::optional<double> amount,
                            bool toCredit);
    Outcome Withdrawal(std::optional<double> amount, bool toCredit);

    // ---- loss, activation, change, return ---------------------------------
    Outcome ReportLossClick(const QString &typedNo, const QString &password);
    Outcome ActivateClick(const QString &typedNo, const QString &password);
    Outcome ChangeCardClick(const QString &typedNo, const QString &password, const QString &newNo,
                            const QString &newPassword, const QString &confirmation);
    Outcome ReturnCardClick(const QString &typedNo, const QString &password);
    // The check of a new number: 0 free, 1 taken, 2 empty; its text.
    int CheckNewCardNO(const QString &newNo, QString &text);

    // ---- password ---------------------------------------------------------
    Outcome ChangePasswordClick(const QString &typedNo, const QString &password, const QString &newPassword,
                                const QString &confirmation);
    // The forgotten password: a right protection code loads the card without
    // its password so the holder sets a new one; the old one is never shown.
    Outcome CheckSafeKey(const QString &cardNo, const QString &code, const QString &password);
    // Lifts the lock wrong passwords put on the cards of a number (the
    // window offers it to users holding the right to reset passwords).
    Outcome UnlockPassword(const QString &cardNo);
    // The protection code of the loaded card (asked twice by the window).
    Outcome SetSafeKeyCheck() const;
    Outcome SetSafeKey(const QString &code);

private:
    // Runs a page's operation after the card check; a refusal's text.
    Outcome runOperation(const QString &typedNo, const QString &password, const std::function<Outcome()> &operation);
    QString toNumber(const QString &cardNo) const;
    QDateTime now() const;
    QDate businessDate() const;
    void addTask(int type, int data, const QDate &date);
    QString runParam(const QString &name, const QString &defaultValue) const;
    bool isSet(const QString &field) const;
    double number(const QString &field) const;
    int whole(const QString &field) const;
    // A server withdrawal whose local bill could not be written: a repair row
    // and the exact text.
    QString keepWithdrawalRepair(const QString &operation, const QString &billCode, const QString &guid, double amount,
                                 int detailId, const QString &cause);
    Outcome writeWithdrawalRecord(const QString &billCode, double amount, double fundSurplus, double accountSurplus,
                                  int timesLeft, const QString &cardNo, const QString &operation, int detailId);

    MemberCardManageServices m_s;
    Page m_page;
    bool m_chosenWithoutPassword = false;
    QVariantMap m_card;
    double m_lastCredited = 0;
};

} // namespace quellix
