/*
 * Implements the four service interfaces with overrides that all go through one private helper,
 * which records a test failure and passes back the neutral value it was given. The caller
 * therefore runs on after an unexpected call, and the test still ends as failed.
 */
#pragma once

#include "payment/ui/PayFormServices.h"

#include <gtest/gtest.h>

namespace quellix::test {

// The payment dialogs' services a test does not reach: a dialog built over
// them takes every one, and a call into one fails the test.
struct UnreachedPayServices final : IMemberCreditAccounts, IPayMemberLookUp, IPayWalletTrades, IPaySystem
{
    QString AccountDetails(int) override { return unreached(QString()); }
    int BackMoney(int, const QString &, const QString &, int, double, const QDate &) override { return unreached(0); }
    // A method without a result passes 0 only to give the helper a type; the value is dropped.
    void EnsureAccount(int) override { unreached(0); }
    QString NewRepayBillCode() override { return unreached(QString()); }
    void RepayPayModes(PickList &, bool, bool) override { unreached(0); }

    int MemberTotal(const QString &) override { return unreached(0); }
    QString MemberPage(const QString &, int, int) override { return unreached(QString()); }
    bool CanFindByFingerprint() override { return unreached(false); }
    int MemberByFingerprint(QWidget *) override { return unreached(0); }

    int Charge(int, double, double, bool, QWidget *) override { return unreached(0); }
    void Refund(int, int, QWidget *) override { unreached(0); }
    void Link(int, int, int) override { unreached(0); }

    QString RunParam(const QString &, const QString &) override { return unreached(QString()); }
    QDate BusinessToday() override { return unreached(QDate()); }
    QDateTime Now() override { return unreached(QDateTime()); }
    QString SysInfo(const QString &) override { return unreached(QString()); }

private:
    template <typename T>
    static T unreached(T value)
    {
        // ADD_FAILURE records the failure without leaving the function, which FAIL would do with a
        // plain return that does not fit a function returning a value.
        ADD_FAILURE() << "a payment service this test does not give was called";
        return value;
    }
};

} // namespace quellix::test
