// Deposit bills, withdrawal records and their numbers.
//
// A deposit is booked on two sides: the card accounts on the server and the
// bill with its payment lines here. No order of two systems can make that
// atomic, so every settlement first writes a journal row (which also holds
// its bill number), moves the row on after each server step, and removes it
// in the same transaction that writes the bill. A row that stays names the
// money on the server that has no local bill, and the user is told so.
#include "TDM_Member.h"

#include "BookingOutcome.h"
#include "DepositCreditKey.h"
#include "IMemberBillHeader.h"
#include "IMemberCardBooking.h"
#include "IMemberPoints.h"
#include "IMemberRecalcQueue.h"
#include "IMemberShopDay.h"
#include "MemberReplyValues.h"
#include "core/sys/DbConnection.h"
#include "core/sys/ECodeOverflow.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/UPublicKW.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "remote/TServerRefusalException.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>
#include <vector>

namespace quellix {

namespace {

// The keys of the deposits whose run is under way in this program. The
// start's look-up of open deposits runs on a timer, which a deposit's wait
// for its answer lets run: it leaves these to their own run, which writes
// their bill or tells their outcome, rather than writing a second bill of
// the same number or closing a key whose request is still being answered.
QMutex g_runningDepositsMutex;
QSet<QString> g_runningDeposits;

class RunningDeposit
{
public:
    explicit RunningDeposit(const QString &key) : m_key(key)
    {
        if (m_key.isEmpty())
            return;
        QMutexLocker lock(&g_runningDepositsMutex);
        g_runningDeposits.insert(m_key);
    }
    ~RunningDeposit()
    {
        if (m_key.isEmpty())
            return;
        QMutexLocker lock(&g_runningDepositsMutex);
        g_runningDeposits.remove(m_key);
    }
    RunningDeposit(const RunningDeposit &) = delete;
    RunningDeposit &operator=(const RunningDeposit &) = delete;

    static bool isRunning(const QString &key)
    {
        QMutexLocker lock(&g_runningDepositsMutex);
        return g_runningDeposits.contains(key);
    }

private:
    QString m_key;
};

const QString kBillTag = QStringLiteral("savemoneybill");
const QString kWithdrawalTag = QStringLiteral("card_withdrawalrecords");

constexpr int kMixedPayMode = 10000;
constexpr int kCreditPayMode = 10;
constexpr int kPackageCard = 3;
// Card_AccountOperateResultDetails.intType of the points presented with a
// deposit bill and answered offline.
constexpr int kPresentedPointsResult = 3;

// Holds the data access object's uploads while the caller's transaction is
// open: the queue writes on a connection of its own and must only see rows
// that are committed. Hands them on after the commit; drops them otherwise.
class DeferredUploads : public IUploadQueue
{
public:
    DeferredUploads(Tdm_DAO &dao, IUploadQueue &real) : m_dao(dao), m_real(real) { m_dao.SetUploadQueue(*this); }
    ~DeferredUploads() override { m_dao.SetUploadQueue(m_real); }
    DeferredUploads(const DeferredUploads &) = delete;
    DeferredUploads &operator=(const DeferredUploads &) = delete;

    void Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool updateKeyMap) override
    {
        m_entries.push_back({tag, guid, keyId, action, updateKeyMap});
    }
    void flush()
    {
        m_dao.SetUploadQueue(m_real);
        for (const Entry &e : m_entries)
            m_real.Enqueue(e.tag, e.guid, e.keyId, e.action, e.updateKeyMap);
        m_entries.clear();
    }

private:
    struct Entry
    {
        QString tag, guid;
        int keyId, action;
        bool updateKeyMap;
    };
    Tdm_DAO &m_dao;
    IUploadQueue &m_real;
    std::vector<Entry> m_entries;
};

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TDM_Member::DepositCard TDM_Member::DepositCardOf(const MemTable &card)
{
    DepositCard c;
    c.ID = card.value(QStringLiteral("ID")).toInt();
    c.MemberID = card.value(QStringLiteral("MemberID")).toInt();
    c.CardNO = card.value(QStringLiteral("CardNO")).toString();
    c.CardTypeName = card.value(QStringLiteral("CardTypeName")).toString();
    c.MemberName = card.value(QStringLiteral("MemberName")).toString();
    c.SaleType = card.value(QStringLiteral("SaleType")).toInt();
    c.JF = card.value(QStringLiteral("JF")).toDouble();
    return c;
}

DbConnection &TDM_Member::localDb() const
{
    return required(m_local.db, "db");
}

int TDM_Member::localUserId() const
{
    return required(m_local.day, "day").UserID();
}

void TDM_Member::refuseMissing(const QStringList &parts)
{
    throw Exception(QString::fromUtf8("会员模块缺少所需的模块：") + parts.join(QStringLiteral("、")));
}

void TDM_Member::requireDepositSide() const
{
    QStringList missing;
    const auto need = [&missing](const void *part, const char *name) {
        if (!part)
            missing << QString::fromLatin1(name);
    };
    need(m_local.db, "db");
    need(m_local.dao, "dao");
    need(m_local.uploads, "uploads");
    need(m_local.booking, "booking");
    need(m_local.settings, "settings");
    need(m_local.day, "day");
    need(m_local.recalc, "recalc");
    need(m_local.points, "points");
    if (!missing.isEmpty())
        refuseMissing(missing);
}

// ---- numbers ---------------------------------------------------------------

QString TDM_Member::nextCode(const QString &maxSql, const QString &extraMaxSql)
{
    DbConnection &db = localDb();
    QString last = db.scalar(maxSql).toString().trimmed();
    if (!extraMaxSql.isEmpty()) {
        // Text order, as the codes are zero-padded.
        const QString other = db.scalar(extraMaxSql).toString().trimmed();
        if (other > last)
            last = other;
    }
    const qint64 next = last.isEmpty() ? 1 : qint64(MemberReplyValues::toInt(last)) + 1;
    // An empty code would be taken for the first one again.
    if (next > 999999)
        throw ECodeOverflow(kBillCodeWidth);
    return Tvx_StrTools::IntToZeroPadStr(next, kBillCodeWidth);
}

void TDM_Member::GetMaxSaveMoneyBillCode(QString &code)
{
    code = localDb().scalar(QStringLiteral("select max(vhrCode) from SaveMoneyBill ")).toString().trimmed();
}

void TDM_Member::NewSaveMoneyBillCode(QString &code)
{
    // A number held by an unfinished settlement is taken too.
    code = nextCode(QStringLiteral("select max(vhrCode) from SaveMoneyBill"),
                    QStringLiteral("select max(vhrBillCode) from SaveMoneySettleJournal"));
}

void TDM_Member::NewWithdrawalBillCode(QString &code)
{
    // A number held by a withdrawal sent without its record is taken too.
    code = nextCode(QStringLiteral("select max(vhrBillCode) from Card_WithdrawalRecords"),
                    QStringLiteral("select max(vhrBillCode) from Card_WithdrawalJournal"));
}

// ---- deposit bills -----------------------------------------------------------

namespace {

int insertSaveMoneyBill(DbConnection &db, IMemberShopDay &day, const QString &guid,
                        const QDateTime &createTime, const QString &creatorName, int creatorId, double presentPoints,
                        double presentMoney, int timesLeft, double moneyBalance, double paidBalance, int times,
                        double accountMoney, double paidMoney, int saleType, const QString &memberName,
                        const QString &cardTypeName, const QString &cardNo, int cardId, const QString &billCode)
{
    const QDate billDate = day.BusinessDateOf(createTime);
    db.exec(QStringLiteral("insert into SaveMoneyBill (uGUID, vhrCode, intMemberCardID, vhrMemberCardNO, vhrMemberCardType, "
                           "vhrMemberName, intSaleType, decFUNDMoney, decAccountMoney, intTime, decFundSurplus, "
                           "decAccountSurplus, intTimeSurplus, decPresentMoney, decPresentCent, intCreateManID, "
                           "vhrCreateMan, dtmCreateTime, dtmBillDate, intStationID, intInStati) values "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
            {guid, billCode, cardId, cardNo, cardTypeName, memberName, saleType, paidMoney, accountMoney, times,
             paidBalance, moneyBalance, timesLeft, presentMoney, presentPoints, creatorId, creatorName, createTime,
             billDate, day.StationID()});
    return int(db.lastInsertId());
}

} // namespace

int TDM_Member::AppendSaveMoneyBill(const QString &guid, const QDateTime &createTime, const QString &creatorName,
                                    int creatorId, double presentPoints, double presentMoney, int timesLeft,
                                    double moneyBalance, double paidBalance, int times, double accountMoney,
                                    double paidMoney, int saleType, const QString &memberName,
                                    const QString &cardTypeName, const QString &cardNo, int cardId,
                                    const QString &billCode)
{
    DbConnection &db = localDb();
    int id = 0;
    {
        DbTransaction tx(db);
        id = insertSaveMoneyBill(db, required(m_local.day, "day"), guid, createTime, creatorName, creatorId, presentPoints, presentMoney,
                                 timesLeft, moneyBalance, paidBalance, times, accountMoney, paidMoney, saleType,
                                 memberName, cardTypeName, cardNo, cardId, billCode);
        tx.commit();
    }
    if (m_local.uploads)
        m_local.uploads->Enqueue(kBillTag, QString(), id, 1, false);
    return id;
}

void TDM_Member::journalState(int journalId, int state, const QString &note)
{
    localDb().exec(QStringLiteral("update SaveMoneySettleJournal set intState=?, vhrNote=?, dtmUpdateTime=? where intID=?"),
                   {state, note, now(), journalId});
}

QStringList TDM_Member::OpenSettleJournal()
{
    QStringList rows;
    QSqlQuery q = localDb().query(QStringLiteral("select * from SaveMoneySettleJournal order by intID"));
    while (q.next()) {
        QString row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            Tvx_StrTools::SetParamValue(row, r.fieldName(i), r.value(i).toString());
        rows << row;
    }
    return rows;
}

QString TDM_Member::unknownDepositText(const QString &billCode, const QString &why)
{
    return QString::fromUtf8("卡账户充值的结果未知(单据号 %1)：%2\n这笔充值可能已在服务器上记账，请勿退还顾客的付款。"
                             "请在网络恢复后为该卡以相同的金额再次充值：本机会向服务器核对这笔充值，不会重复记账。")
        .arg(billCode, why);
}

TDM_Member::ResumedDeposit TDM_Member::resumableDeposit(const DepositCard &card, int times, double accountMoney,
                                                        double paidMoney, int payMode, double creditPart)
{
    // A settlement of the same card and amounts whose outcome is unknown
    // (the answer of its card booking or of its credit part was lost, or
    // its next write failed) is taken up again under its keys, as its
    // message asks: the server answers each with what it booked, or books
    // it now. Only a card booking the server holds is sent again: one the
    // shop's mirror answered is queued, and its key goes with no queued
    // call; nor is one whose booking the mirror queued before its program
    // ended (its call carries the deposit's GUID): the next start writes
    // its bill. A deposit whose bill the disk kept from being written is
    // taken up the same way: its booking stands under its key, and is
    // answered again rather than booked a second time.
    ResumedDeposit r;
    QSqlQuery q = localDb().query(
        QStringLiteral("select intID, uGUID, vhrBillCode, vhrBookingKey from SaveMoneySettleJournal where intCardID=? and "
                       "ifnull(vhrBookingKey,'')<>'' and intSaleType=? and intPayMode=? and ifnull(intTime,0)=? and "
                       "abs(decAccountMoney-?)<0.005 and abs(decFundMoney-?)<0.005 and abs(ifnull(decCreditMoney,0)-?)<0.005 "
                       "and intState in (?,?,?,?) and ifnull(intCardDetailID,0)>=0 and not exists (select 1 from "
                       "su_LocalReduCallRecords c where c.uBillGUID=SaveMoneySettleJournal.uGUID) order by intID limit 1"),
        {card.ID, card.SaleType, payMode, times, accountMoney, paidMoney, creditPart, int(ssStarted), int(ssCardBooked),
         int(ssCreditBooked), int(ssLocalFailed)});
    if (q.next())
        r = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return r;
}

bool TDM_Member::bookDepositOnCard(const DepositCard &card, const QString &billCode, const QString &guid,
                                   const QString &bookingKey, double accountMoney, double paidMoney, QStringList *packageLines,
                                   QList<int> &cardDetails, int &accountDetailId, double &moneyBalance, int &timesLeft,
                                   double &paidBalance, QString &message)
{
    if (card.SaleType == kPackageCard) {
        if (packageLines && !packageLines->isEmpty()) {
            required(m_local.booking, "booking").AccountsFund(card.ID, billCode, *packageLines, bookingKey);
            for (const QString &line : *packageLines) {
                const int detail = Tvx_StrTools::GetParamValue(line, QStringLiteral("AccountDetailID")).toInt();
                if (detail > 0)
                    cardDetails << detail;
            }
        } else {
            accountDetailId =
                required(m_local.booking, "booking").MoneyAccountFund(card.ID, billCode, accountMoney, paidMoney, bookingKey);
            if (accountDetailId > 0)
                cardDetails << accountDetailId;
        }
        return true;
    }
    QString cause;
    accountDetailId = CardAccountSaveMoney(card.ID, billCode, accountMoney, paidMoney, guid, moneyBalance, timesLeft,
                                           paidBalance, cause, bookingKey);
    if (accountDetailId == 0) {
        message = cause;
        return false;
    }
    cardDetails << accountDetailId;
    return true;
}

void TDM_Member::cancelCardBooking(const DepositCard &card, const QString &billCode, const QString &guid,
                                   const QString &bookingKey, const QList<int> &cardDetails, bool package)
{
    if (cardDetails.isEmpty())
        return;
    if (package) {
        required(m_local.booking, "booking").CancelPackageFund(card.ID, cardDetails, bookingKey);
        return;
    }
    for (int detail : cardDetails) {
        // The server keeps a deposit's detail with its signs turned, so the
        // cancel of a consumption takes the deposit back out. It answers the
        // cancel's own detail or a result document.
        const QString reply =
            m_remote.Member_AccountConsumeCancelRaw(shopId(), card.ID, detail, billCode, userName(), guid,
                                                    detail > 0 ? bookingKey : QString())
                .trimmed();
        bool number = false;
        const int id = reply.toInt(&number);
        // The mirror answers the cancel of a call it still queues with a
        // number of its own, or raises.
        if (number && (id > 0 || (detail < 0 && id != 0)))
            continue;
        QString cause;
        if (!number && reply.startsWith(QLatin1Char('<'))
            && Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(reply), cause))
            continue;
        throw Exception(QString::fromUtf8("撤销卡账户充值明细(%1)失败 %2").arg(detail).arg(cause));
    }
}

bool TDM_Member::SaveMoneySettle(const DepositCard &card, int times, double accountMoney, double paidMoney,
                                 int payMode, double presentPoints, double presentMoney, QStringList *packageLines,
                                 const QString &payModeText, int &billId, QString &message)
{
    m_depositMayStand = false;
    m_lastJournalId = 0;
    requireDepositSide();
    billId = 0;
    message.clear();
    if (payMode < 1)
        payMode = 1;
    DbConnection &db = localDb();

    double creditPart = 0;
    if (payMode == kMixedPayMode) {
        const QString value = Tvx_StrTools::GetParamValue(payModeText, QStringLiteral("PayMode_10")).trimmed();
        creditPart = value.isEmpty() ? 0 : MemberReplyValues::toFloat(value);
    } else if (payMode == kCreditPayMode) {
        creditPart = paidMoney;
    }
    const bool package = card.SaleType == kPackageCard;

    // The same deposit tried again after the disk kept its bill from being
    // written, its card booking queued by the shop's mirror: that booking
    // is not made a second time; its bill is written for it now, as the
    // next start would.
    if (const int failed =
            db.scalar(QStringLiteral("select intID from SaveMoneySettleJournal where intCardID=? and "
                                     "ifnull(vhrBookingKey,'')<>'' and intSaleType=? and intPayMode=? and ifnull(intTime,0)=? and "
                                     "abs(decAccountMoney-?)<0.005 and abs(decFundMoney-?)<0.005 and "
                                     "abs(ifnull(decCreditMoney,0)-?)<0.005 and intState=? and exists (select 1 from "
                                     "su_LocalReduCallRecords c where c.uBillGUID=SaveMoneySettleJournal.uGUID) "
                                     "order by intID limit 1"),
                      {card.ID, card.SaleType, payMode, times, accountMoney, paidMoney, creditPart, int(ssLocalFailed)})
                .toInt();
        failed > 0) {
        m_lastJournalId = failed;
        DepositOutcome outcome = DepositOutcome::Unknown;
        message = resolveDeposits(failed, &outcome, &billId).join(QLatin1Char('\n'));
        m_depositMayStand = outcome != DepositOutcome::NotBooked;
        return outcome == DepositOutcome::Booked;
    }

    // The number is taken and held by the journal row in one write, so no
    // other bill can take it while the server books. The row also holds the
    // key the card booking is sent under, written before it is sent: a
    // journal that cannot be written stops the deposit before anything is
    // booked.
    QString guid;
    QString billCode;
    QString bookingKey;
    int journalId = 0;
    {
        DbTransaction tx(db);
        const ResumedDeposit resumed = resumableDeposit(card, times, accountMoney, paidMoney, payMode, creditPart);
        if (resumed.journalId > 0) {
            journalId = resumed.journalId;
            guid = resumed.guid;
            billCode = resumed.billCode;
            bookingKey = resumed.bookingKey;
            db.exec(QStringLiteral("update SaveMoneySettleJournal set intState=?, vhrNote=?, dtmUpdateTime=? where intID=?"),
                    {int(ssStarted), QString::fromUtf8("再次向服务器提交卡账户充值(同一记账标识)"), now(), journalId});
        } else {
            guid = UPublicKW::NewGuidStr();
            bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
            NewSaveMoneyBillCode(billCode);
            db.exec(QStringLiteral("insert into SaveMoneySettleJournal (uGUID, vhrBillCode, intCardID, vhrCardNO, intMemberID, "
                                   "vhrMemberName, intSaleType, decAccountMoney, decFundMoney, intTime, intPayMode, "
                                   "decCreditMoney, intState, vhrNote, vhrCreateMan, dtmCreateTime, dtmUpdateTime, "
                                   "vhrBookingKey, vhrPayModeText) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {guid, billCode, card.ID, card.CardNO, card.MemberID, card.MemberName, card.SaleType, accountMoney,
                     paidMoney, times, payMode, creditPart, int(ssStarted), QString::fromUtf8("正在向服务器提交卡账户充值"),
                     userName(), now(), now(), bookingKey.isEmpty() ? QVariant() : QVariant(bookingKey), payModeText});
            journalId = int(db.lastInsertId());
        }
        tx.commit();
    }
    m_lastJournalId = journalId;
    const RunningDeposit running(bookingKey);
    auto dropJournal = [&] { db.exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {journalId}); };

    // 1. The card. A refusal books nothing; an exception leaves the outcome
    //    unknown, and the journal row says so.
    QList<int> cardDetails;
    int accountDetailId = 0;
    double moneyBalance = 0, paidBalance = 0;
    int timesLeft = 0;
    // From the call on, the card booking may stand whatever fails, until
    // the server refused it or gave it back.
    m_depositMayStand = true;
    try {
        if (!bookDepositOnCard(card, billCode, guid, bookingKey, accountMoney, paidMoney, packageLines, cardDetails,
                               accountDetailId, moneyBalance, timesLeft, paidBalance, message)) {
            m_depositMayStand = false;
            dropJournal();
            return false;
        }
    } catch (const TServerRefusalException &) {
        // The server answered and refused: nothing was booked.
        m_depositMayStand = false;
        dropJournal();
        throw;
    } catch (const std::exception &e) {
        // The row stays as it was written before the call, with its key,
        // should even this note fail to be written (a full disk).
        try {
            journalState(journalId, ssStarted, QString::fromUtf8("卡账户充值的结果未知: ") + errorText(e));
        } catch (const std::exception &) {
        }
        if (bookingKey.isEmpty())
            throw;
        throw Exception(unknownDepositText(billCode, errorText(e)));
    }
    if (package) {
        moneyBalance = 0;
        paidBalance = 0;
        timesLeft = 0;
    }
    {
        QStringList ids;
        for (int d : cardDetails)
            ids << QString::number(d);
        db.exec(QStringLiteral("update SaveMoneySettleJournal set intCardDetailID=? where intID=?"),
                {cardDetails.isEmpty() ? 0 : cardDetails.first(), journalId});
        journalState(journalId, ssCardBooked, QString::fromUtf8("卡账户已充值(明细 %1)").arg(ids.join(QLatin1Char(','))));
    }

    // 2. The member credit, only once the card holds the deposit; when it is
    //    refused the card booking is taken back. It goes under the run's
    //    key for its credit part: a call without an answer is asked once
    //    more under it, and the server answers what it booked or books it
    //    now. When even that gets no answer both may stand: the journal row
    //    keeps their keys, and the same deposit again or the next start
    //    finishes it, each booked once.
    int creditDetailId = 0;
    const QString creditKey = DepositCreditKey(bookingKey);
    if (creditPart > 0) {
        QString failure;
        bool raised = false;
        bool unknown = false;
        for (int attempt = 0; attempt < (creditKey.isEmpty() ? 1 : 2); ++attempt) {
            failure.clear();
            raised = unknown = false;
            try {
                creditDetailId =
                    required(m_local.booking, "booking").MemberCreditConsume(card.MemberID, billCode, creditPart, creditKey);
                if (creditDetailId < 1)
                    failure = QString::fromUtf8("会员挂账失败");
            } catch (const std::exception &e) {
                failure = errorText(e);
                raised = true;
                unknown = BookingOutcomeUnknown(e);
            }
            if (!unknown)
                break;
        }
        if (unknown && !creditKey.isEmpty() && accountDetailId < 0) {
            // The card booking is the mirror's, queued here: it is taken
            // back for sure, and the deposit is not made. The credit may
            // stand on the server: the row keeps its key, and once the
            // server answers (the next start) it is asked after under it
            // and taken back.
            try {
                cancelCardBooking(card, billCode, guid, bookingKey, cardDetails, package);
            } catch (const std::exception &e) {
                journalState(journalId, ssCardCancelFailed,
                             QString::fromUtf8("会员挂账的结果未知，卡账户充值未能撤销: ") + errorText(e));
                message = QString::fromUtf8("会员挂账的结果未知。卡上已充值的金额未能撤销(单据号 %1)，已记入待处理的充值记录，"
                                            "请勿重复充值，并联系管理员处理。")
                              .arg(billCode);
                return false;
            }
            m_depositMayStand = false;
            db.exec(QStringLiteral("update SaveMoneySettleJournal set intCardDetailID=0 where intID=?"), {journalId});
            journalState(journalId, ssCreditUnknown, QString::fromUtf8("会员挂账的结果未知，卡账户充值已撤销: ") + failure);
            message = QString::fromUtf8("会员挂账的结果未知(单据号 %1)：%2\n这笔充值没有完成，卡上没有这笔充值，请不要按挂账向顾客收款。"
                                        "如服务器已记下这笔挂账，本机会在与服务器恢复连接后自动撤销它。")
                          .arg(billCode, failure);
            return false;
        }
        if (unknown && !creditKey.isEmpty()) {
            try {
                journalState(journalId, ssCardBooked, QString::fromUtf8("会员挂账的结果未知: ") + failure);
            } catch (const std::exception &) {
            }
            throw Exception(unknownDepositText(billCode, failure));
        }
        if (!failure.isEmpty()) {
            try {
                cancelCardBooking(card, billCode, guid, bookingKey, cardDetails, package);
            } catch (const std::exception &e) {
                const QString note = QString::fromUtf8("会员挂账失败，卡账户充值未能撤销: ") + errorText(e);
                journalState(journalId, ssCardCancelFailed, note);
                message = QString::fromUtf8("会员挂账失败。卡上已充值的金额未能撤销(单据号 %1)，已记入待处理的充值记录，请勿重复充值，"
                               "并联系管理员处理。")
                              .arg(billCode);
                return false;
            }
            m_depositMayStand = false;
            dropJournal();
            if (raised)
                throw Exception(failure);
            message = failure;
            return false;
        }
        db.exec(QStringLiteral("update SaveMoneySettleJournal set intCreditDetailID=? where intID=?"),
                {creditDetailId, journalId});
        journalState(journalId, ssCreditBooked, QString::fromUtf8("卡账户已充值，会员挂账已记账(明细 %1)").arg(creditDetailId));
    }

    // 3. The bill, its payment lines and the links of the package lines in
    //    one transaction that also ends the journal row.
    const QDateTime createTime = now();
    QString stage = QString::fromUtf8("充值账单生成失败");
    QList<int> uploadedBills;
    bool refusedMeanwhile = false;
    bool finishedElsewhere = false;
    try {
        DeferredUploads deferred(required(m_local.dao, "dao"), required(m_local.uploads, "uploads"));
        DbTransaction tx(db);
        // The journal row goes with the bill. Gone, it was taken up by
        // another workstation of the shop, whose look-up for open deposits
        // wrote the bill: this run's is not written, that one stands for it.
        if (db.exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {journalId}) != 1) {
            finishedElsewhere = true;
            throw Exception(stage);
        }
        billId = insertSaveMoneyBill(db, required(m_local.day, "day"), guid, createTime, userName(), localUserId(), presentPoints,
                                     presentMoney, timesLeft, moneyBalance, paidBalance, times, accountMoney,
                                     paidMoney, card.SaleType, card.MemberName, card.CardTypeName, card.CardNO,
                                     card.ID, billCode);
        if (billId <= 0)
            throw Exception(stage);
        // A deposit the shop's mirror answered is queued for the server. Its
        // replay may have been refused while the credit was booked (the
        // card returned at another shop): it found no bill and left the
        // queue, and the deposit is undone whole. Asked with the bill's
        // write begun, so no replay takes it in between.
        if (accountDetailId < 0
            && db.scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intID=?"), {-accountDetailId}).toInt() == 0)
            refusedMeanwhile = true;
        if (refusedMeanwhile)
            throw Exception(QString::fromUtf8("充值在服务器上被拒绝"));
        stage = QString::fromUtf8("充值结算失败");
        if (paidMoney > 0) {
            if (required(m_local.dao, "dao").AddFundPayDetails(billId, payMode, paidMoney, accountDetailId, creditDetailId, payModeText, 0)
                <= 0)
                throw Exception(stage);
            // The lines carry the deposit's key: its void names it.
            if (!bookingKey.isEmpty())
                db.exec(QStringLiteral("update Sale_BillPayDetails set vhrBookingKey=? where intType=2 and intBillID=? and "
                                       "intExtraID=?"),
                        {bookingKey, billId, accountDetailId});
        }
        if (packageLines) {
            for (const QString &line : *packageLines) {
                const int detail = Tvx_StrTools::GetParamValue(line, QStringLiteral("AccountDetailID")).toInt();
                if (detail > 0)
                    required(m_local.dao, "dao").AddAccountOperateResult(billId, 1, detail);
            }
        }
        tx.commit();
        deferred.flush();
    } catch (const std::exception &e) {
        billId = 0;
        if (finishedElsewhere) {
            m_depositMayStand = false;
            billId = db.scalar(QStringLiteral("select intID from SaveMoneyBill where vhrCode=? and uGUID=?"), {billCode, guid})
                         .toInt();
            if (billId <= 0) {
                message = QString::fromUtf8("这笔充值(单据号 %1)已由本店的另一台电脑处理，本机没有保存充值单，请在充值记录中核对。")
                              .arg(billCode);
                return false;
            }
        } else if (refusedMeanwhile) {
            // Its credit part goes back with it; nothing of it stands then.
            try {
                if (creditDetailId != 0)
                    required(m_local.booking, "booking").MemberCreditConsumeCancel(creditDetailId, creditKey);
            } catch (const std::exception &creditError) {
                journalState(journalId, ssCardCancelFailed,
                             QString::fromUtf8("充值在服务器上被拒绝，会员挂账未能撤销: ") + errorText(creditError));
                message = QString::fromUtf8("充值在服务器上被拒绝(单据号 %1)，会员挂账未能撤销，已记入待处理的充值记录，"
                                            "请联系管理员处理。")
                              .arg(billCode);
                return false;
            }
            m_depositMayStand = false;
            dropJournal();
            message = QString::fromUtf8("充值在服务器上被拒绝(单据号 %1)，卡上没有这笔充值，会员挂账已撤销，请重新操作存款。")
                          .arg(billCode);
            return false;
        } else {
            // The row stays under its key: the next start, or the same
            // deposit tried again, asks after the booking under it and
            // writes the bill once. A booking the shop's mirror queued is
            // not sent again: only the next start writes its bill.
            const QString why = errorText(e);
            try {
                journalState(journalId, ssLocalFailed, stage + QStringLiteral(": ") + why);
            } catch (const std::exception &) {
            }
            message = accountDetailId < 0
                          ? QString::fromUtf8("%1: %2\n充值已由本机离线记账(单据号 %3)，但本机的充值账单未能保存。请勿退还顾客的付款，"
                                              "也请勿重复充值：本机下次启动时会补记这张充值单。")
                                .arg(stage, why, billCode)
                          : QString::fromUtf8("%1: %2\n充值已在服务器上记账(单据号 %3)，但本机的充值账单未能保存。请勿退还顾客的付款。"
                                              "本机下次启动时会向服务器核对并补记这张充值单；腾出磁盘空间后为该卡以相同的金额再次充值，"
                                              "也会补记这张充值单，不会重复记账。")
                                .arg(stage, why, billCode);
            return false;
        }
    }
    if (!finishedElsewhere)
        required(m_local.uploads, "uploads").Enqueue(kBillTag, QString(), billId, 1, false);

    // 4. Points presented with the deposit; the deposit itself is done, so a
    //    failure here is told, not raised.
    if (presentPoints > 0 && !(package && packageLines)) {
        try {
            const int pointsDetail = required(m_local.points, "points")
                                         .CentOperate(1, card.ID, card.CardNO, card.MemberName, card.CardTypeName,
                                                      presentPoints, card.JF);
            // Points the shop's mirror answered go with the deposit: should
            // the server refuse the deposit when it is replayed, they are
            // taken back with it, found through this link.
            if (pointsDetail < 0)
                required(m_local.dao, "dao").AddAccountOperateResult(billId, kPresentedPointsResult, pointsDetail);
        } catch (const std::exception &e) {
            message = QString::fromUtf8("充值已完成，但赠送积分失败: ") + errorText(e);
        }
    }
    required(m_local.recalc, "recalc").QueueBackCalc(2, required(m_local.day, "day").BusinessDateOf(createTime));
    return true;
}

bool TDM_Member::AddToSaveMoneyBill(const DepositCard &card, const QString &guid, const QString &billCode,
                                    const QDateTime &billTime, int accountDetailId, double accountMoney,
                                    double paidMoney, double moneyBalance, double paidBalance, int times,
                                    int timesLeft, int payMode, double presentPoints, int &billId, QString &message,
                                    int creditDetailId, const QString &payModeText, const QList<int> &packageDetails,
                                    int *mirrorCall, int journalId)
{
    requireDepositSide();
    billId = 0;
    DbConnection &db = localDb();
    QString stage = QString::fromUtf8("充值账单生成失败");
    bool callGone = false;
    bool finishedElsewhere = false;
    try {
        DeferredUploads deferred(required(m_local.dao, "dao"), required(m_local.uploads, "uploads"));
        DbTransaction tx(db);
        // The journal row of the deposit goes with its bill: gone already,
        // another workstation of the shop wrote the bill, and none is
        // written here.
        if (journalId > 0
            && db.exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {journalId}) != 1) {
            finishedElsewhere = true;
            throw Exception(stage);
        }
        billId = insertSaveMoneyBill(db, required(m_local.day, "day"), guid, billTime, userName(), localUserId(), presentPoints, 0,
                                     timesLeft, moneyBalance, paidBalance, times, accountMoney, paidMoney,
                                     card.SaleType, card.MemberName, card.CardTypeName, card.CardNO, card.ID, billCode);
        if (billId <= 0)
            throw Exception(stage);
        // A card booking the shop's mirror queued is read with the bill's
        // write begun, so no replay lands or refuses it in between: landed,
        // the bill names the server's detail; refused, it is gone and no
        // bill is written.
        if (mirrorCall && *mirrorCall > 0) {
            QSqlQuery call = db.query(QStringLiteral("select dtmCompleteTime is not null, ifnull(intDetailID,0) from "
                                                     "su_LocalReduCallRecords where intID=?"),
                                      {*mirrorCall});
            if (!call.next()) {
                callGone = true;
                throw Exception(QString::fromUtf8("充值在服务器上被拒绝"));
            }
            if (call.value(0).toBool())
                accountDetailId = call.value(1).toInt();
        }
        stage = QString::fromUtf8("充值结算失败");
        // The pay line carries the server's account detail of the deposit it
        // stands for, as a settled deposit's line does: a void sends it back.
        if (paidMoney > 0
            && required(m_local.dao, "dao").AddFundPayDetails(billId, payMode, paidMoney, accountDetailId, creditDetailId,
                                                              payModeText, 0)
                   < 1)
            throw Exception(stage);
        // A package card's lines are known by their details, as a settled
        // deposit's are.
        for (const int detail : packageDetails)
            required(m_local.dao, "dao").AddAccountOperateResult(billId, 1, detail);
        tx.commit();
        deferred.flush();
    } catch (const std::exception &e) {
        billId = 0;
        if (callGone) {
            *mirrorCall = 0;
            message = errorText(e);
            return false;
        }
        if (finishedElsewhere) {
            message.clear();
            return false;
        }
        if (journalId > 0) {
            // The deposit's own row stays under its key for the next start.
            try {
                journalState(journalId, ssLocalFailed, stage + QStringLiteral(": ") + errorText(e));
            } catch (const std::exception &) {
            }
            message = QString::fromUtf8("%1: %2\n该笔充值已在服务器上记账(单据号 %3)，但本机的充值账单未能保存，本机下次启动时会再补记。")
                          .arg(stage, errorText(e), billCode);
            return false;
        }
        // The booking was made on the server before: keep a row that says so.
        db.exec(QStringLiteral("insert into SaveMoneySettleJournal (uGUID, vhrBillCode, intCardID, vhrCardNO, intMemberID, "
                               "vhrMemberName, intSaleType, decAccountMoney, decFundMoney, intTime, intPayMode, "
                               "intCardDetailID, intState, vhrNote, vhrCreateMan, dtmCreateTime, dtmUpdateTime) values "
                               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {guid, QVariant(), card.ID, card.CardNO, card.MemberID, card.MemberName, card.SaleType,
                 accountMoney, paidMoney, times, payMode, accountDetailId, int(ssLocalFailed),
                 stage + QStringLiteral(": ") + errorText(e) + QString::fromUtf8(" (单据号 ") + billCode + QLatin1Char(')'),
                 userName(), now(), now()});
        message = QString::fromUtf8("%1: %2\n该笔充值已在服务器上记账(单据号 %3)，但本机的充值账单未能保存，已记入待处理的充值记录。")
                      .arg(stage, errorText(e), billCode);
        return false;
    }
    required(m_local.uploads, "uploads").Enqueue(kBillTag, QString(), billId, 1, false);
    required(m_local.recalc, "recalc").QueueBackCalc(2, billTime.date());
    return true;
}

// ---- withdrawals ---------------------------------------------------------------

int TDM_Member::AppendWithdrawalRecord(const QString &params)
{
    DbConnection &db = localDb();
    auto param = [&](const char *name) { return Tvx_StrTools::GetParamValue(params, QLatin1String(name)); };
    auto integer = [&](const char *name) {
        bool ok = false;
        const int n = param(name).trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    auto real = [&](const char *name) {
        bool ok = false;
        const double n = param(name).trimmed().toDouble(&ok);
        return ok ? n : 0.0;
    };
    const int givenId = integer("intID");
    QDateTime time = QDateTime::fromString(param("dtmTime").trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(param("dtmTime").trimmed(), Qt::ISODate);
    if (!time.isValid())
        time = now();
    const int cardId = integer("intMemberCardID");
    const QDate billDate = required(m_local.day, "day").BusinessDateOf(time);
    const QString guid = param("uGUID");
    QString billCode = param("vhrBillCode").trimmed();

    int id = 0;
    {
        DbTransaction tx(db);
        const bool exists =
            givenId > 0
            && db.scalar(QStringLiteral("select count(*) from Card_WithdrawalRecords where intID=?"), {givenId}).toInt() > 0;
        // A withdrawal without a number gets the next one inside this write.
        if (billCode.isEmpty())
            NewWithdrawalBillCode(billCode);
        const QVariantList values{billCode, cardId, real("decMoney"), time, guid, param("vhrCardNO"),
                                  param("vhrCardType"), param("vhrMemberName"), integer("intSaleType"),
                                  real("decFundSurplus"), real("decAccountSurplus"), integer("intTimeSurplus"),
                                  billDate, required(m_local.day, "day").StationID()};
        if (exists) {
            QVariantList v = values;
            v << givenId;
            db.exec(QStringLiteral("update Card_WithdrawalRecords set vhrBillCode=?, intCardID=?, decMoney=?, dtmTime=?, "
                                   "uGUID=?, vhrCardNO=?, vhrCardType=?, vhrMemberName=?, intSaleType=?, decFundSurplus=?, "
                                   "decAccountSurplus=?, intTimeSurplus=?, dtmBillDate=?, intStationID=?, intInStati=1 "
                                   "where intID=?"),
                    v);
            id = givenId;
        } else {
            QVariantList v = values;
            v << localUserId() << userName();
            db.exec(QStringLiteral("insert into Card_WithdrawalRecords (vhrBillCode, intCardID, decMoney, dtmTime, uGUID, "
                                   "vhrCardNO, vhrCardType, vhrMemberName, intSaleType, decFundSurplus, decAccountSurplus, "
                                   "intTimeSurplus, dtmBillDate, intStationID, intCreateManID, vhrCreateMan, intInStati) "
                                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
                    v);
            id = int(db.lastInsertId());
        }
        db.exec(QStringLiteral("delete from Card_WithdrawalJournal where vhrBillCode=?"), {billCode});
        tx.commit();
    }
    required(m_local.recalc, "recalc").AddBackCalcTask(10, cardId, QDateTime(billDate, QTime()), QDateTime(billDate.addDays(1), QTime()));
    if (id > 0 && m_local.uploads)
        m_local.uploads->Enqueue(kWithdrawalTag, guid, id, 1, false);
    return id;
}

int TDM_Member::findPackageDeposit(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                                   const QString &bookingKey, QList<int> &lineDetails, QString &cause)
{
    // Its lines were booked under "<key>.<n>", its money account under the
    // key itself: the lines are asked after first, as asking closes a key
    // that holds nothing; a key held by the money account's deposit is no
    // line deposit's, and the money account is asked then.
    IMemberCardBooking &booking = required(m_local.booking, "booking");
    try {
        QStringList found;
        booking.AccountsFund(cardId, billCode, found, bookingKey, true);
        for (const QString &line : std::as_const(found))
            if (const int detail = Tvx_StrTools::GetParamValue(line, QStringLiteral("AccountDetailID")).toInt(); detail > 0)
                lineDetails << detail;
        return 0;
    } catch (const TServerRefusalException &e) {
        if (!e.message().contains(QString::fromUtf8("已被其他记账使用"))) {
            cause = e.message();
            return 0;
        }
    }
    try {
        return booking.MoneyAccountFund(cardId, billCode, accountMoney, paidMoney, bookingKey, true);
    } catch (const TServerRefusalException &e) {
        cause = e.message();
        return 0;
    }
}

QStringList TDM_Member::ResolveOpenDeposits()
{
    return resolveDeposits(0, nullptr);
}

TDM_Member::DepositOutcome TDM_Member::ResolveLastDeposit(int &billId, QString &text)
{
    billId = 0;
    DepositOutcome outcome = DepositOutcome::Unknown;
    if (m_lastJournalId <= 0)
        return outcome;
    const QStringList texts = resolveDeposits(m_lastJournalId, &outcome, &billId);
    text = texts.join(QLatin1Char('\n'));
    return outcome;
}

QStringList TDM_Member::resolveDeposits(int onlyJournalId, DepositOutcome *outcome, int *billOut)
{
    // A deposit whose card booking may stand without its bill (its answer
    // was lost, its program killed or its disk full before the bill was
    // written) is asked after under its key. The server answers the booking the key holds,
    // and the bill is written for it; or it closes the key, so that the
    // request that may still be on its way books nothing, and the row
    // goes. A member-credit part is sent again under its own key once the
    // card holds the deposit: the server answers what it booked or books
    // it now, and the bill has both; a credit the server refuses takes the
    // card booking back. A row paid several ways that an earlier version
    // wrote, without how it was paid, is left as it is. A card booking the
    // shop's mirror answered is not the server's: the mirror's call that
    // carries the deposit's GUID is its booking (queued or landed), and the
    // server is not asked; a call the server refused meanwhile is gone, and
    // the server, asked under the deposit's key, answers that it holds none.
    requireDepositSide();
    QStringList texts;
    struct Row
    {
        int id;
        QString guid, billCode, key;
        DepositCard card;
        double account, paid;
        int times, payMode;
        double credit;
        QString payModeText;
        int state;
        int cardDetail;
    };
    QList<Row> rows;
    {
        QSqlQuery q = localDb().query(
            QStringLiteral("select intID, uGUID, vhrBillCode, vhrBookingKey, intCardID, vhrCardNO, intMemberID, vhrMemberName, "
                           "intSaleType, decAccountMoney, decFundMoney, ifnull(intTime,0), intPayMode, ifnull(decCreditMoney,0), "
                           "ifnull(vhrPayModeText,''), intState, ifnull(intCardDetailID,0) from SaveMoneySettleJournal "
                           "where ifnull(vhrBookingKey,'')<>'' and intState in (?,?,?,?) and "
                           "(intPayMode<>? or vhrPayModeText is not null) and (?=0 or intID=?) order by intID"),
            {int(ssStarted), int(ssCardBooked), int(ssCreditBooked), int(ssLocalFailed), kMixedPayMode, onlyJournalId,
             onlyJournalId});
        while (q.next()) {
            if (onlyJournalId == 0 && RunningDeposit::isRunning(q.value(3).toString()))
                continue;
            Row r{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), {},
                  q.value(9).toDouble(), q.value(10).toDouble(), q.value(11).toInt(), q.value(12).toInt(),
                  q.value(13).toDouble(), q.value(14).toString(), q.value(15).toInt(), q.value(16).toInt()};
            r.card.ID = q.value(4).toInt();
            r.card.CardNO = q.value(5).toString();
            r.card.MemberID = q.value(6).toInt();
            r.card.MemberName = q.value(7).toString();
            r.card.SaleType = q.value(8).toInt();
            rows << r;
        }
    }
    texts << resolveCreditsLeft(onlyJournalId);
    for (Row &r : rows) {
        double moneyBalance = 0, paidBalance = 0;
        int timesLeft = 0;
        QString cause;
        int detail = 0;
        QList<int> packageDetails;
        // The mirror's call of this deposit, and the key it was booked
        // under once landed.
        int mirrorCall = 0;
        QString cardKey = r.key;
        {
            QSqlQuery m = localDb().query(QStringLiteral("select intID, dtmCompleteTime is not null, ifnull(intDetailID,0), "
                                                         "ifnull(vhrBookingKey,''), intAccountID from su_LocalReduCallRecords "
                                                         "where uBillGUID=? order by intID limit 1"),
                                          {r.guid});
            if (!m.next()) {
                // A call queued before calls kept their deposit's GUID is
                // left to its replay, as the row is.
                if (r.cardDetail < 0
                    && localDb()
                               .scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intID=? and "
                                                      "uBillGUID is null"),
                                       {-r.cardDetail})
                               .toInt()
                           > 0)
                    continue;
            } else {
                mirrorCall = m.value(0).toInt();
                detail = m.value(1).toBool() ? m.value(2).toInt() : -mirrorCall;
                if (detail > 0)
                    cardKey = m.value(3).toString();
                QSqlQuery a = localDb().query(QStringLiteral("select ifnull(decMoneySurplus,0), ifnull(decFundSurplus,0), "
                                                             "ifnull(intTimeSurplus,0) from su_member_Account where intID=?"),
                                              {m.value(4)});
                if (a.next()) {
                    moneyBalance = a.value(0).toDouble();
                    paidBalance = a.value(1).toDouble();
                    timesLeft = a.value(2).toInt();
                }
            }
        }
        // Told when the deposit's card booking is not there: its row goes; a
        // credit part that may have been sent is taken back under its key.
        const auto notBooked = [&](bool creditMayStand) {
            if (creditMayStand) {
                journalState(r.id, ssCreditUnknown, QString::fromUtf8("卡账户充值没有记账，会员挂账的结果未知"));
                texts << resolveCreditsLeft(r.id);
            } else {
                localDb().exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {r.id});
            }
            texts << QString::fromUtf8("结果未知的充值(单据号 %1，卡号 %2，%3元)没有在服务器上记账，卡上没有这笔充值。")
                         .arg(r.billCode, r.card.CardNO, QString::number(r.account, 'f', 2));
            if (outcome)
                *outcome = DepositOutcome::NotBooked;
        };
        if (mirrorCall == 0) {
            try {
                if (r.card.SaleType == kPackageCard)
                    detail = findPackageDeposit(r.card.ID, r.billCode, r.account, r.paid, r.key, packageDetails, cause);
                else
                    detail = AccountSufficient(r.card.ID, r.billCode, r.account, r.paid, r.guid, moneyBalance, timesLeft,
                                               paidBalance, cause, r.key, true);
            } catch (const std::exception &) {
                continue; // the server cannot say now: asked again at the next start
            }
            if (detail <= 0 && packageDetails.isEmpty()) {
                if (cause.isEmpty() || cause.contains(QString::fromUtf8("已被其他记账使用")))
                    continue;
                // A row past its card booking was the mirror's, refused since.
                notBooked(r.credit > 0 && r.state != ssStarted);
                continue;
            }
        }
        int creditDetail = 0;
        if (r.credit > 0) {
            QString refusal;
            try {
                creditDetail = required(m_local.booking, "booking")
                                   .MemberCreditConsume(r.card.MemberID, r.billCode, r.credit, DepositCreditKey(r.key));
                if (creditDetail < 1)
                    refusal = QString::fromUtf8("会员挂账失败");
            } catch (const std::exception &e) {
                if (BookingOutcomeUnknown(e))
                    continue; // asked again at the next start
                refusal = errorText(e);
            }
            if (!refusal.isEmpty()) {
                // A package card's deposit is taken back as it was booked:
                // its lines, or its money account's detail.
                const bool package = r.card.SaleType == kPackageCard;
                try {
                    cancelCardBooking(r.card, r.billCode, r.guid, cardKey,
                                      package && !packageDetails.isEmpty() ? packageDetails : QList<int>{detail}, package);
                } catch (const std::exception &) {
                    continue; // the card booking stands with its row: asked again at the next start
                }
                localDb().exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {r.id});
                texts << QString::fromUtf8("结果未知的充值(单据号 %1，卡号 %2，%3元)的会员挂账未能记账(%4)，卡上的这笔充值已撤销。")
                             .arg(r.billCode, r.card.CardNO, QString::number(r.account, 'f', 2), refusal);
                if (outcome)
                    *outcome = DepositOutcome::NotBooked;
                continue;
            }
        }
        {
            // The row keeps no card type: the card's last deposit bill names it.
            QSqlQuery t = localDb().query(QStringLiteral("select vhrMemberCardType from SaveMoneyBill where intMemberCardID=? "
                                                         "order by intID desc limit 1"),
                                          {r.card.ID});
            if (t.next())
                r.card.CardTypeName = t.value(0).toString();
        }
        int billId = 0;
        QString message;
        int callLeft = mirrorCall;
        const bool written = AddToSaveMoneyBill(r.card, r.guid, r.billCode, now(), detail, r.account, r.paid, moneyBalance,
                                                paidBalance, r.times, timesLeft, r.payMode, 0, billId, message, creditDetail,
                                                r.payModeText, packageDetails, &callLeft, r.id);
        if (!written && message.isEmpty())
            continue; // its bill was written by another workstation of the shop
        if (mirrorCall > 0 && callLeft == 0) {
            // Refused by the server while this ran: nothing of it stands,
            // its credit part goes back under its key.
            notBooked(r.credit > 0);
            continue;
        }
        if (!written) {
            // The bill could not be written here (a full disk): the row
            // stays under its key and is finished at the next start.
            texts << message;
            continue;
        }
        localDb().exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {r.id});
        // The lines carry the deposit's key, as a settled deposit's do.
        localDb().exec(QStringLiteral("update Sale_BillPayDetails set vhrBookingKey=? where intType=2 and intBillID=?"),
                       {r.key, billId});
        texts << (mirrorCall > 0
                      ? QString::fromUtf8("结果未知的充值(单据号 %1，卡号 %2，%3元)已由本机离线记账，本机已补记这张充值单。")
                      : QString::fromUtf8("结果未知的充值(单据号 %1，卡号 %2，%3元)已在服务器上记账，本机已补记这张充值单。"))
                     .arg(r.billCode, r.card.CardNO, QString::number(r.account, 'f', 2));
        if (outcome)
            *outcome = DepositOutcome::Booked;
        if (billOut)
            *billOut = billId;
    }
    return texts;
}

QStringList TDM_Member::resolveCreditsLeft(int onlyJournalId)
{
    // A deposit not made whose credit part's outcome was unknown: asked
    // after under its key, a credit the server booked is taken back under
    // it, and a key that holds none is closed, so that the request still
    // on its way books nothing.
    QStringList texts;
    struct Row
    {
        int id;
        QString billCode, key;
        int member;
        double credit;
    };
    QList<Row> rows;
    {
        QSqlQuery q = localDb().query(QStringLiteral("select intID, vhrBillCode, vhrBookingKey, intMemberID, decCreditMoney from "
                                                     "SaveMoneySettleJournal where intState=? and ifnull(vhrBookingKey,'')<>'' and "
                                                     "(?=0 or intID=?) order by intID"),
                                      {int(ssCreditUnknown), onlyJournalId, onlyJournalId});
        while (q.next())
            rows << Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(), q.value(4).toDouble()};
    }
    for (const Row &r : std::as_const(rows)) {
        const QString key = DepositCreditKey(r.key);
        int detail = 0;
        try {
            double prepaid = 0;
            detail = m_remote.MemberCredit_GenerateConsumeDetail(r.member, r.credit, r.billCode, false, prepaid, key, QString(), true);
        } catch (const std::exception &e) {
            if (BookingOutcomeUnknown(e) || !errorText(e).contains(QString::fromUtf8("没有该笔记账")))
                continue; // asked again at the next start
        }
        if (detail > 0) {
            try {
                m_remote.MemberCredit_ConsumeCancel(detail, key);
            } catch (const std::exception &e) {
                if (!errorText(e).contains(QString::fromUtf8("已经撤销")))
                    continue;
            }
        }
        localDb().exec(QStringLiteral("delete from SaveMoneySettleJournal where intID=?"), {r.id});
        texts << (detail > 0 ? QString::fromUtf8("未完成的充值(单据号 %1)的会员挂账%2元已在服务器上撤销，会员的挂账欠款没有增加。")
                             : QString::fromUtf8("未完成的充值(单据号 %1)的会员挂账%2元没有在服务器上记账。"))
                     .arg(r.billCode, QString::number(r.credit, 'f', 2));
    }
    return texts;
}

TDM_Member::WithdrawalRun TDM_Member::OpenWithdrawal(int cardId, double amount)
{
    DbConnection &db = localDb();
    WithdrawalRun run;
    DbTransaction tx(db);
    QSqlQuery open = db.query(QStringLiteral("select vhrBillCode, vhrBookingKey from Card_WithdrawalJournal where intCardID=? and "
                                             "abs(decMoney-?)<0.005 and ifnull(vhrBookingKey,'')<>'' order by intID limit 1"),
                              {cardId, amount});
    if (open.next()) {
        run = {open.value(0).toString(), open.value(1).toString(), true};
        open.finish();
    } else {
        open.finish();
        NewWithdrawalBillCode(run.billCode);
        run.bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
        db.exec(QStringLiteral("insert into Card_WithdrawalJournal (vhrBillCode, intCardID, decMoney, vhrBookingKey, vhrNote, "
                               "vhrCreateMan, dtmCreateTime) values (?,?,?,?,?,?,?)"),
                {run.billCode, cardId, amount, run.bookingKey, QString::fromUtf8("正在向服务器提交取款"), userName(), now()});
    }
    tx.commit();
    return run;
}

void TDM_Member::DropWithdrawal(const QString &billCode)
{
    localDb().exec(QStringLiteral("delete from Card_WithdrawalJournal where vhrBillCode=?"), {billCode});
}

QString TDM_Member::UnknownWithdrawalText(const QString &billCode, const QString &why)
{
    return QString::fromUtf8("取款结果未知(单据号 %1)：%2\n这笔取款可能已在服务器上记账，请勿再次付给顾客现金。"
                             "请在网络恢复后为该卡以相同的金额再次取款：本机会向服务器核对这笔取款，不会重复扣款。")
        .arg(billCode, why);
}

} // namespace quellix
