#pragma once

#include "cards/CardOperationServices.h"

#include <functional>

namespace quellix::test {

// The card-operation windows' pay modes, settings and rights for tests: set
// values and hooks; an unset hook lists or grants nothing.
struct FakeCardOperationSettings : ICardPayModes, ICardOperationSettings
{
    std::function<void(PickList &list)> depositPayModes;
    std::function<void(PickList &list)> billPayModes;
    std::function<QString(int payMode)> payModeName;
    std::function<bool(int functionId)> hasRight;
    int saveMoneyPrintMode = 0;
    int withdrawalPrintMode = 0;
    bool canGiveJF = false;
    bool needPSWSafe = false;
    QString defaultCardPassword;
    bool gainCanChangeTurnover = false;

    void DepositPayModes(PickList &list) override
    {
        if (depositPayModes)
            depositPayModes(list);
    }
    void BillPayModes(PickList &list) override
    {
        if (billPayModes)
            billPayModes(list);
    }
    QString PayModeName(int payMode) override { return payModeName ? payModeName(payMode) : QString(); }
    bool HasRight(int functionId) override { return hasRight && hasRight(functionId); }
    int SaveMoneyPrintMode() override { return saveMoneyPrintMode; }
    int WithdrawalPrintMode() override { return withdrawalPrintMode; }
    bool CanGiveJF() override { return canGiveJF; }
    bool NeedPSWSafe() override { return needPSWSafe; }
    QString DefaultCardPassword() override { return defaultCardPassword; }
    bool GainCanChangeTurnover() override { return gainCanChangeTurnover; }
};

// The card-operation window's neighbouring screens for tests: the picker's
// and the fingerprint search's answers are hooks; the reader is off unless
// set.
struct FakeCardOperationScreens : ICardOperationScreens
{
    std::function<QString(QWidget *parent)> pickCard;
    std::function<int(QWidget *parent)> findMemberByFingerprint;
    bool enrollEnabled = false;
    bool canUseEnroll = false;
    QList<int> balancesShown;

    void ShowPackageBalance(int cardId, QWidget *) override { balancesShown << cardId; }
    QString PickCard(QWidget *parent) override { return pickCard ? pickCard(parent) : QString(); }
    bool EnrollEnabled() override { return enrollEnabled; }
    bool CanUseEnroll() override { return canUseEnroll && findMemberByFingerprint; }
    int FindMemberByFingerprint(QWidget *parent) override
    {
        return findMemberByFingerprint ? findMemberByFingerprint(parent) : 0;
    }
};

} // namespace quellix::test
