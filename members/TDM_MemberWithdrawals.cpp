// The withdrawals a run left open: looked at again by the same withdrawal
// tried again, and asked after at the next start under their keys.
#include "TDM_Member.h"

#include "BookingOutcome.h"
#include "IMemberCardBooking.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TServerRefusalException.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

namespace quellix {

namespace {

// The keys of the withdrawals this program is sending now: a start-up look
// that meets one of their rows leaves it to its run rather than closing a
// key whose request is still being answered.
QMutex g_runningWithdrawalsMutex;
QSet<QString> g_runningWithdrawals;

constexpr int kWithdrawalPackageCard = 3;

// The server's refusal of a look under a key that holds no booking (the
// key is closed then).
bool saysNotBooked(const QString &text)
{
    return text.contains(QString::fromUtf8("没有该笔记账"));
}

QString numberText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

TDM_Member::RunningWithdrawal::RunningWithdrawal(const QString &key) : m_key(key)
{
    if (m_key.isEmpty())
        return;
    QMutexLocker lock(&g_runningWithdrawalsMutex);
    g_runningWithdrawals.insert(m_key);
}

TDM_Member::RunningWithdrawal::~RunningWithdrawal()
{
    if (m_key.isEmpty())
        return;
    QMutexLocker lock(&g_runningWithdrawalsMutex);
    g_runningWithdrawals.remove(m_key);
}

bool TDM_Member::RunningWithdrawal::isRunning(const QString &key)
{
    QMutexLocker lock(&g_runningWithdrawalsMutex);
    return g_runningWithdrawals.contains(key);
}

bool TDM_Member::WithdrawalLeftOpen(int cardId, double amount)
{
    return localDb()
               .scalar(QStringLiteral("select count(*) from Card_WithdrawalJournal where intCardID=? and abs(decMoney-?)<0.005 "
                                      "and ifnull(vhrBookingKey,'')<>''"),
                       {cardId, amount})
               .toInt()
        > 0;
}

bool TDM_Member::WithdrawalHeld(const QString &billCode)
{
    return localDb()
               .scalar(QStringLiteral("select count(*) from Card_WithdrawalJournal where vhrBillCode=? and "
                                      "ifnull(vhrBookingKey,'')<>''"),
                       {billCode})
               .toInt()
        > 0;
}

QString TDM_Member::UnwrittenWithdrawalText(const QString &billCode, const QString &why)
{
    return QString::fromUtf8("取款已在服务端完成（单据号%1），但本地取款单保存失败：%2\n这笔取款已保留在本机，请勿再次付给顾客现金。"
                             "请在问题解决后为该卡以相同的金额再次取款，或重新启动程序：本机会向服务器核对这笔取款并补记取款单，不会重复扣款。")
        .arg(billCode, why);
}

QStringList TDM_Member::ResolveOpenWithdrawals()
{
    struct Row
    {
        QString billCode, key;
        int cardId;
        double money;
    };
    QList<Row> rows;
    {
        QSqlQuery q = localDb().query(QStringLiteral("select vhrBillCode, vhrBookingKey, intCardID, decMoney from "
                                                     "Card_WithdrawalJournal where ifnull(vhrBookingKey,'')<>'' order by intID"));
        while (q.next())
            if (!RunningWithdrawal::isRunning(q.value(1).toString()))
                rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toDouble()};
    }
    QStringList texts;
    for (const Row &r : std::as_const(rows)) {
        MemTable &card = dxMD_MemberCard2;
        int detail = 0;
        QString cause;
        try {
            LoadCard2ByID(r.cardId);
            if (card.isEmpty())
                continue; // the card cannot be read now: asked again at the next start
            if (card.asInteger(QStringLiteral("SaleType")) == kWithdrawalPackageCard) {
                try {
                    detail = required(m_local.booking, "booking").MoneyAccountWithdrawal(r.cardId, r.billCode, r.money, r.key, true);
                } catch (const TServerRefusalException &e) {
                    cause = e.message();
                }
            } else {
                detail = AccountWithdrawal(r.cardId, r.billCode, r.money, QString(), cause, r.key, true);
            }
        } catch (const std::exception &) {
            continue; // the server cannot say now: asked again at the next start
        }
        const QString cardNo = card.asString(QStringLiteral("CardNO"));
        if (detail <= 0) {
            // Another refusal (the key held by another booking) is left
            // with its row for the manager to see.
            if (!saysNotBooked(cause))
                continue;
            DropWithdrawal(r.billCode);
            texts << QString::fromUtf8("结果未知的取款(单据号 %1，卡号 %2，%3元)没有在服务器上记账，卡上的金额没有减少。")
                         .arg(r.billCode, cardNo, numberText(r.money));
            continue;
        }
        // The card as the server holds it now is after the withdrawal.
        const bool package = card.asInteger(QStringLiteral("SaleType")) == kWithdrawalPackageCard;
        QString params;
        const auto set = [&](const char *name, const QString &value) {
            Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), value);
        };
        set("vhrBillCode", r.billCode);
        set("intMemberCardID", QString::number(r.cardId));
        set("decMoney", QString::number(r.money, 'f', 2));
        set("dtmTime", now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        set("uGUID", QUuid::createUuid().toString().toUpper());
        set("vhrCardNO", cardNo);
        set("vhrCardType", card.asString(QStringLiteral("CardTypeName")));
        set("vhrMemberName", card.asString(QStringLiteral("MemberName")));
        set("intSaleType", card.asString(QStringLiteral("SaleType")));
        set("decFundSurplus", QString::number(card.asFloat(package ? QStringLiteral("ValidSurplusFundMoney")
                                                                   : QStringLiteral("FundSurplus2")),
                                              'f', 2));
        set("decAccountSurplus", QString::number(card.asFloat(QStringLiteral("MoneyAccountBalance")), 'f', 2));
        set("intTimeSurplus", QString::number(card.asInteger(QStringLiteral("Time"))));
        try {
            // The record removes the row in its own write.
            if (AppendWithdrawalRecord(params) <= 0)
                continue;
        } catch (const std::exception &) {
            continue; // the row stays with its key: the next start writes it
        }
        texts << QString::fromUtf8("结果未知的取款(单据号 %1，卡号 %2，%3元)已在服务器上记账，本机已补记这条取款记录。")
                     .arg(r.billCode, cardNo, numberText(r.money));
    }
    return texts;
}

} // namespace quellix
