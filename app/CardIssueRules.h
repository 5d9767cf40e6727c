#pragma once

#include "cards/ui/CardIssueFormServices.h"

namespace quellix {

class ProgramModules;

// The card dialog's settings and deposit modes over the system module, the
// member and employee modules and the card-account client, and the issue's
// clock, user, consent, recalculation queue and deposit notice. The modules
// are looked up at each call: the employee module is made after the card
// dialog.
class CardIssueRules : public ICardIssueRules, public ICardIssueContext
{
public:
    explicit CardIssueRules(ProgramModules &modules) : m(modules) {}

    MemberCardIssue::Settings Settings() override;
    bool CanGiveJFForSaveMoney() override;
    int DefCardEmpGainType() override;
    void FundModes(int cardTypeId, QStringList &names, QList<int> &ids) override;
    void FundModeDetails(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent, double &presentMoney,
                         double &fundTotal, double &accountTotal) override;

    QDateTime Now() override;
    QDate BusinessDate(const QDateTime &moment) override;
    QString UserName() override;
    int ShopID() override;
    // Any user holding the right may consent; the administrator (11) is
    // offered first.
    bool Authorise(const QString &rightName) override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    // Setting 617: 1 the SMS editor first, 2 sent directly, 3 sent and its
    // outcome shown, 0 no SMS (the WeChat notice still goes).
    QString SendDepositNotice(int billId) override;

private:
    ProgramModules &m;
};

} // namespace quellix
