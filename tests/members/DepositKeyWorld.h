#pragma once

// The world of the tests of a deposit's keys, its card part and its member
// credit part alike: member 张三 with card 8001 on the stand-in server, the
// deposit settled as the deposit window settles it, and what the server
// booked and was sent, read back from its own file.
#include "DepositFixture.h"

#include "tests/testmain/SanitizerBuild.h"
#include "tests/testmain/TestText.h"

#include <QStringList>

namespace quellix::test {

// The card and credit clients give up after this; a late answer comes well after.
constexpr int kKeyedCallTimeoutMSec = kSanitized ? 3000 : 1000;

inline void shortKeyedCallTimeouts(DepositModule &m)
{
    m.svr->SetCallTimeoutMSec(kKeyedCallTimeoutMSec);
    m.svr->SetReceiveTimeoutMSec(kKeyedCallTimeoutMSec);
}

struct KeyedSettled
{
    bool ok = false;
    int billId = 0;
    QString message;
    QString raised;
};

// `account` put on the card for `paid` taken, by `payMode` (split as
// `payModes` says), with what the settling raised.
inline KeyedSettled keyedSettle(DepositModule &m, int card, int member, double account, double paid, int payMode = 1,
                                const QString &payModes = QString())
{
    KeyedSettled s;
    try {
        s.ok = m.dm->SaveMoneySettle(m.depositCard(card, member), 0, account, paid, payMode, 0, 0, nullptr, payModes, s.billId,
                                     s.message);
    } catch (const Exception &e) {
        s.raised = e.message();
    }
    return s;
}

inline double keyedCardMoney(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select AccountSurplus from SvrCards where ID=?"), {card}).toDouble();
}

inline int keyedDepositsOnServer(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select count(*) from SvrCardAccountDetails where CardID=? and Money<0 and Cancelled=0"), {card})
        .toInt();
}

inline QStringList sentBookingKeys(DepositModule &m, const QString &operation)
{
    QStringList keys;
    for (const auto &r : m.main->received(operation))
        keys << r.arg(QStringLiteral("sBookingKey"));
    return keys;
}

// Member 张三 and his card 8001 of `money`, `paid` of it paid.
struct KeyedWorld
{
    int member = 0, card = 0;
};
inline KeyedWorld keyedWorld(DepositModule &m, double money = 100, double paid = 80)
{
    KeyedWorld w;
    w.member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    w.card = m.addCard(QStringLiteral("8001"), w.member, money, paid);
    return w;
}

} // namespace quellix::test
