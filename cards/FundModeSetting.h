#pragma once

#include "core/data/MemTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quellix {

struct CardTypeServices;

// The further deposit modes of one package card type as their editor keeps
// them: the type's time items with their count ratio, the selected mode's
// totals (paid, present, money account) and times, and whether the mode was
// changed since it was loaded. Every mode lives on the server.
class FundModeSetting
{
public:
    FundModeSetting(const CardTypeServices &services, int cardTypeId);
    FundModeSetting(const FundModeSetting &) = delete;
    FundModeSetting &operator=(const FundModeSetting &) = delete;

    MemTable &Items() { return m_items; }
    const QStringList &Modes() const { return m_modes; }
    const QList<int> &ModeIds() const { return m_modeIds; }
    int ModeId() const { return m_modeId; }
    bool Dirty() const { return m_dirty; }
    double TotalFund() const { return m_totalFund; }
    double PresentMoney() const { return m_presentMoney; }
    double MoneyAccount() const { return m_moneyAccount; }
    double TimeFund() const { return m_timeFund; }
    double TotalMoney() const { return m_totalFund + m_presentMoney; }

    // The type's time items (CardType_GetTimeItemSet).
    void LoadTimeItems();
    void LoadModes();
    // The mode's totals and times (CardType_FundMode_GetInfo); mode 0 clears.
    void LoadMode(int modeId);

    void SetTotalFund(double value);
    void SetPresentMoney(double value);
    void SetMoneyAccount(double value);
    // The times of a time-item row: its value follows its ratio.
    void SetFundTime(int row, const QVariant &times);
    void SetItemAccountMoney(int row, const QVariant &money);

    // The Data document of CardType_FundMode_UpdateInfo.
    QString UpdateDocument();
    // Refuses a negative money account, then sends the mode.
    void SaveFundMode();
    // A new mode by its trimmed name; answers its id.
    int NewFundMode(const QString &name);
    void DeleteFundMode(int modeId);

private:
    void timeSumChanged();

    const CardTypeServices &m_s;
    int m_cardTypeId;
    MemTable m_items;
    QStringList m_modes;
    QList<int> m_modeIds;
    int m_modeId = 0;
    bool m_dirty = false;
    double m_totalFund = 0, m_presentMoney = 0, m_moneyAccount = 0, m_timeFund = 0;
};

} // namespace quellix
