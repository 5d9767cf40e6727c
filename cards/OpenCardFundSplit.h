#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

// How the money received for a new package card (or a top-up of one) is
// spread over the card's accounts: the money account, the time items, the
// present money and the present points. It keeps the figures of the deposit
// dialog, applies its rules and builds the fund lines the deposit sends.
// Every share is proportional to account value and left unrounded, so the
// server sees the same ratios the user saw.
class OpenCardFundSplit
{
public:
    // One time item of the card type (or of the card).
    struct TimeRow
    {
        int ItemID = 0;          // local item; below 1 when this shop lacks it
        double RateMoney = 0;    // the rate: RateTime uses for RateMoney
        double RateTime = 0;
        double FundTime = 0;     // uses bought
        double AccountMoney = 0; // value credited to the item
        double FundMoney = 0;    // its share of the money received, as shown
        int AccountID = 0;       // the card's account, old style
        double TimeSurplus = 0;  // uses left, old style
    };

    explicit OpenCardFundSplit(bool newStyle) : m_newStyle(newStyle) {}

    bool NewStyle() const { return m_newStyle; }
    // Present money goes to its own account (new style only).
    bool AlonePresent = false;
    double TotalFundMoney = 0;      // money received
    double OpenCardPresentMoney = 0;
    double OpenCardPresentCent = 0; // new style only
    QList<TimeRow> Rows;

    // What the money account and the present account receive, and the
    // money account's share of the money received; Recalc keeps them.
    double MoneyAccountMoney() const { return m_moneyAccountMoney; }
    double MoneyAccountFundMoney() const { return m_moneyAccountFundMoney; }
    double PresentAccountMoney() const { return m_presentAccountMoney; }

    // The value the accounts receive in all: the money received plus the
    // present money, unless the present money has its own account.
    double TotalMoney() const;
    double TimeAccountsAccountMoney() const;
    double TimeAccountsAccountTime() const;
    // Everything credited to the card's money and time accounts.
    double LastTotalMoney() const { return m_moneyAccountMoney + TimeAccountsAccountMoney(); }

    void Recalc();

    // The grid's edits: uses bought price the item at its rate; a value
    // credited gets its share of the money received. Both recalculate.
    void SetFundTime(int row, double fundTime);
    void SetAccountMoney(int row, double accountMoney);
    // Present money and points refuse negative values.
    void SetPresentMoney(double money);
    void SetPresentCent(double cent);
    void SetTotalFundMoney(double money);
    // Adds an item the card type has no rate for; one use at its sale price
    // when it has one. Raises "该项目已存在" for an item already listed.
    void AddItem(int itemId, double salePrice);

    // The share of the money received that a value credited earns.
    double ShareOf(double accountMoney) const;

    // The checks before the split is kept, in the order the user meets them.
    void Validate() const;

    // Reads a deposit mode's fund lines: the money account, the present
    // money and points and the time items, each time item merged into the
    // row of its item or appended. `localItem` turns a server item id into
    // the local one (0: none here).
    void LoadFundLines(const QStringList &lines, const std::function<int(int serverItemId)> &localItem);
    // The fund lines of the split. `serverItem` gives the server's id of a
    // local item (uploading it when the server lacks it).
    QStringList BuildFundLines(const std::function<int(int localItemId)> &serverItem) const;

    // Decimal text of a share: up to 15 significant digits, no rounding to cents.
    static QString Number(double value);

private:
    bool m_newStyle;
    double m_moneyAccountMoney = 0;
    double m_moneyAccountFundMoney = 0;
    double m_presentAccountMoney = 0;
};

} // namespace quellix
