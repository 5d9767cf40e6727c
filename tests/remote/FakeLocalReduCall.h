/*
 * Implements ILocalReduCall without any data behind it: each method ignores its arguments, notes
 * its own name and gives a fixed answer. They all go through hit, which adds the name to `calls`
 * and then runs `behaviour` if one is set; text and doc build on it for the methods that return a
 * string or a document. A test can thus read what was asked and in which order.
 */
#pragma once

#include "remote/ILocalReduCall.h"

#include <QStringList>

#include <functional>

namespace quellix::test {

// A semi-offline mirror for tests: records which methods were asked and runs
// `behaviour` first (which may raise the refusal signals or a real failure).
class FakeLocalReduCall : public ILocalReduCall
{
public:
    QStringList calls;
    // An exception thrown here leaves through the method that was asked, so the caller meets it in
    // place of an answer. One function serves all methods; it can tell them apart by the last
    // entry of `calls`, which already holds the current name.
    std::function<void()> behaviour;
    QString textAnswer = QStringLiteral("local");

    QString GetMemberCardByCardNO(int, const QString &) override { return text("GetMemberCardByCardNO"); }
    // The comma runs hit first, so the fixed answer after it is given only when `behaviour` does
    // not throw.
    bool CheckMemberCardPW(int, int, const QString &) override { return hit("CheckMemberCardPW"), true; }
    QString GetMemberCardTypeListXMLString(int) override { return text("GetMemberCardTypeListXMLString"); }
    int GetMemberTotalRecordsByLookUp(int, const QString &) override { return hit("GetMemberTotalRecordsByLookUp"), 1; }
    QString GetMemberByLookUp(int, const QString &, int, int) override { return text("GetMemberByLookUp"); }
    int GetMemberCardTotalRecordsByLookUp(int, const QString &) override { return hit("GetMemberCardTotalRecordsByLookUp"), 1; }
    QString GetMemberCardByLookUp(int, const QString &, int, int) override { return text("GetMemberCardByLookUp"); }
    QString GetMemberCardXMLString(int, int) override { return text("GetMemberCardXMLString"); }
    QString Member_AccountConsume(int, int, double, int, const QString &, const QString &, const QString &, bool) override
    {
        return text("Member_AccountConsume");
    }
    QString Member_AccountConsumeCancel(int, int, int, const QString &, const QString &, const QString &) override
    {
        return text("Member_AccountConsumeCancel");
    }
    QString Member_AccountSufficient(int, int, double, double, const QString &, const QString &, const QString &) override
    {
        return text("Member_AccountSufficient");
    }
    int CardCent_GenerateAddCentDetail(int, double, const QString &) override { return hit("CardCent_GenerateAddCentDetail"), 1; }
    QString MemberCredit_GetInfo(int) override { return text("MemberCredit_GetInfo"); }
    QDomDocument Card_BatchPay(const QString &) override { return doc("Card_BatchPay"); }
    QDomDocument Card_BatchPayCancel(const QString &) override { return doc("Card_BatchPayCancel"); }
    QDomDocument Card_GetTimeItemAccountInfoSet(const QString &) override { return doc("Card_GetTimeItemAccountInfoSet"); }
    QDomDocument Card_CanFund(const QString &) override { return doc("Card_CanFund"); }
    QDomDocument Card_MoneyAccountFund(const QString &) override { return doc("Card_MoneyAccountFund"); }

private:
    void hit(const char *name)
    {
        // Noted before `behaviour` runs, so a call that ends in an exception is still listed.
        calls << QString::fromLatin1(name);
        if (behaviour)
            behaviour();
    }
    QString text(const char *name)
    {
        hit(name);
        return textAnswer;
    }
    QDomDocument doc(const char *name)
    {
        hit(name);
        QDomDocument d;
        d.setContent(QStringLiteral("<Return Succeed=\"true\"/>"));
        return d;
    }
};

} // namespace quellix::test
