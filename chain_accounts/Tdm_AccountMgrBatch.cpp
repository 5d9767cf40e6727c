// Batch card pay of a bill and its cancel. The batch is all or none on the
// server; what the shop cannot take in of a reply is voided there again.
#include "AccountMgrTexts.h"
#include "AccountXmlWriter.h"
#include "Tdm_AccountMgr.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "remote/TRemoteSvrException.h"
#include "remote/TServerRefusalException.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Money.h"

#include <cmath>

namespace quellix {

using namespace AccountMgrTexts;

namespace {

// Strict where QString::toInt alone would give 0: an empty value or "2x" raises, so a pay line
// without a readable Mode or PayMode stops the request instead of being taken as some other kind
// of line. Spaces around the number are allowed.
int intOf(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return n;
}

// Besides text that is no number, this refuses a number that parses but that Money::isValidAmount
// rejects, with the same message for both.
double floatOf(const QString &value)
{
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    if (!ok || !Money::isValidAmount(n))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(value));
    return n;
}

// The lines of a multi-line text inside a pay line.
QStringList linesOf(const QString &text)
{
    // Carriage returns go first, so texts with either kind of line end split alike. Only trailing
    // empty lines are dropped; one in the middle stays, because a line's position is the Index the
    // server answers with. "a\r\n\r\nb\r\n" gives three lines with b at position 2, and an empty
    // text gives none.
    QString t = text;
    t.remove(QLatin1Char('\r'));
    QStringList lines = t.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The last line gets its line end too, while an empty list stays an empty text and not a lone line
// end. CountSettleDetails depends on that: it takes an empty PayTimeSet as nothing carried.
QString joinLines(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// These pay modes are booked as one detail on the pay item itself. Mode 7 is left out because its
// bookings sit one level deeper, one per time item, so wherever details are written or cancelled
// it has a branch of its own.
bool isCardPayMode(int payMode)
{
    return payMode == 2 || payMode == 3 || payMode == 10 || payMode == 11;
}

} // namespace

QDomDocument Tdm_AccountMgr::CallBooking(const QString &verb, const QString &params, bool real, const QString &billCode,
                                         const QString &guid, int cardId, int memberId, double money)
{
    try {
        return Call(verb, params);
    } catch (const TServerRefusalException &) {
        throw;
    } catch (const std::exception &e) {
        // A trial books nothing, so its failure leaves nothing unknown on the server and goes up
        // unchanged, without a repair row.
        if (!real)
            throw;
        const QString cause = messageOf(e);
        // The journalling caller gets the cause as a TRemoteSvrException, apart from a refusal,
        // and settles the outcome itself. The check comes before KeepRepair so that no second
        // record of the same booking is made.
        if (m_journaledByCaller > 0)
            throw TRemoteSvrException(cause);
        KeepRepair(verb, billCode, guid, cardId, memberId, money, QString(), cause);
        throw Exception(cause + AccountMgrTexts::unknownOutcome());
    }
}

bool Tdm_AccountMgr::KeepRepair(const QString &operation, const QString &billCode, const QString &guid, int cardId,
                                int memberId, double money, const QString &serverData, const QString &cause) noexcept
{
    try {
        AddRepairRecord(operation, billCode, guid, cardId, memberId, money, serverData, cause);
        return true;
    } catch (const std::exception &e) {
        // The log line is the last trace of the booking once the repair row has failed, so it
        // carries the server's data and both causes: why the booking went wrong and why the row
        // could not be written.
        LogText(text("卡账户待处理记录写入失败：") + operation + QLatin1Char(' ') + serverData + QLatin1Char(' ') + cause
                + QLatin1Char(' ') + messageOf(e));
        return false;
    }
}

void Tdm_AccountMgr::LogText(const QString &line) noexcept
{
    // Everything is caught, not only std::exception, because an exception leaving a noexcept
    // function ends the program. KeepRepair calls this from inside its own handler and counts on
    // coming back.
    try {
        m_dao.Common().LogText(line);
    } catch (...) {
        // The log itself failed: there is nowhere left to tell it.
    }
}

// Builds the parameters without touching any member state, so the same list gives the same
// request. Per-item data goes into the Data document and the batch-wide settings beside it.
// CheckDoublePay is the inverse of clientAffirm: the server is asked to check only when the client
// does not affirm.
QString Tdm_AccountMgr::BatchPayRequest(bool doTest, const QString &billCode, const QString &guid, bool addCentByRealMoney,
                                        double addCentRate, bool clientAffirm, const QStringList &payItems)
{
    QString params;
    {
        AccountXmlWriter data(QStringLiteral("Data"), QStringLiteral("GB2312"));
        data.start(QStringLiteral("PayItems"));
        // Index is the line's place in payItems, not its place among the items sent, since
        // BatchPay uses it to find the line an answer belongs to. With three lines of which the
        // middle one is skipped, the indexes sent are 0 and 2. Lines of a Mode other than 1, 2 or
        // 3 are left out silently.
        for (int i = 0; i < payItems.size(); ++i) {
            const QString &line = payItems.at(i);
            const int mode = intOf(get(line, "Mode"));
            if (mode == 3) {
                data.start(QStringLiteral("PayItem"));
                data.attr(QStringLiteral("Index"), QString::number(i));
                data.attr(QStringLiteral("Mode"), QStringLiteral("3"));
                data.attr(QStringLiteral("ID"), get(line, "ID"));
                data.attr(QStringLiteral("InfoCate"), get(line, "InfoCate"));
                data.attr(QStringLiteral("CardID"), get(line, "CardID"));
                data.end();
            } else if (mode == 1) {
                const int payMode = intOf(get(line, "PayMode"));
                data.start(QStringLiteral("PayItem"));
                data.attr(QStringLiteral("Index"), QString::number(i));
                data.attr(QStringLiteral("Mode"), QStringLiteral("1"));
                data.attr(QStringLiteral("ID"), get(line, "ID"));
                data.attr(QStringLiteral("PayMode"), QString::number(payMode));
                // The key the settling run made for this booking; a line
                // without one is booked without (a trial, an older caller).
                if (const QString key = get(line, "BookingKey"); !key.isEmpty())
                    data.attr(QStringLiteral("BookingKey"), key);
                // The pay mode decides which account is named: a card with an amount here, a card
                // with a list of time items for 7, a member for 10. A line of another pay mode
                // still goes, with only the attributes written above.
                if (payMode == 2 || payMode == 3 || payMode == 11) {
                    data.attr(QStringLiteral("CardID"), get(line, "CardID"));
                    data.attr(QStringLiteral("PayMoney"), get(line, "PayMoney"));
                    if (payMode == 3)
                        data.attr(QStringLiteral("CentDesc"), get(line, "CentDesc"));
                } else if (payMode == 7) {
                    data.attr(QStringLiteral("CardID"), get(line, "CardID"));
                    data.start(QStringLiteral("TimeItems"));
                    // Each time item is numbered within its own pay line, starting at 0 again for
                    // the next one. BatchPay checks the returned numbers against the same split of
                    // PayTimeSet, so both must go through linesOf.
                    const QStringList times = linesOf(get(line, "PayTimeSet"));
                    for (int j = 0; j < times.size(); ++j) {
                        data.start(QStringLiteral("TimeItem"));
                        data.attr(QStringLiteral("Index"), QString::number(j));
                        data.attr(QStringLiteral("AccountID"), get(times.at(j), "AccountID"));
                        data.attr(QStringLiteral("Time"), get(times.at(j), "Time"));
                        data.attr(QStringLiteral("Money"), get(times.at(j), "Money"));
                        if (const QString key = get(times.at(j), "BookingKey"); !key.isEmpty())
                            data.attr(QStringLiteral("BookingKey"), key);
                        data.end();
                    }
                    data.end();
                } else if (payMode == 10) {
                    data.attr(QStringLiteral("MemberID"), get(line, "MemberID"));
                    data.attr(QStringLiteral("PayMoney"), get(line, "PayMoney"));
                }
                data.end();
            } else if (mode == 2) {
                const int payMode = intOf(get(line, "PayMode"));
                // The amount is parsed before the line can be skipped, so an unreadable PayMoney
                // raises even on a line that would earn no points.
                const double payMoney = floatOf(get(line, "PayMoney"));
                // No points are booked on a line of pay mode 3, nor on a zero or negative amount.
                // The skip comes before the element is started; after it, an open PayItem would be
                // left in the document.
                if (payMode == 3 || !(payMoney > 0))
                    continue;
                data.start(QStringLiteral("PayItem"));
                data.attr(QStringLiteral("Index"), QString::number(i));
                data.attr(QStringLiteral("Mode"), QStringLiteral("2"));
                data.attr(QStringLiteral("CardID"), get(line, "CardID"));
                // PayMoney here is the amount times the rate, unlike in a Mode 1 item, where it is
                // passed on as it stands. An amount of 200 at a rate of 0.5 goes out as 100.
                data.attr(QStringLiteral("PayMoney"), Number(payMoney * addCentRate));
                data.attr(QStringLiteral("ID"), get(line, "ID"));
                if (const QString key = get(line, "BookingKey"); !key.isEmpty())
                    data.attr(QStringLiteral("BookingKey"), key);
                data.end();
            }
        }
        set(params, "DoTest", doTest ? QStringLiteral("1") : QStringLiteral("0"));
        set(params, "BillCode", billCode);
        set(params, "GUID", guid);
        set(params, "AddCentByRealMoney", addCentByRealMoney ? QStringLiteral("1") : QStringLiteral("0"));
        set(params, "AddCentRate", Number(addCentRate));
        set(params, "CheckDoublePay", clientAffirm ? QStringLiteral("false") : QStringLiteral("true"));
        set(params, "Data", data.finish());
    }
    return params;
}

QString Tdm_AccountMgr::KeyedBatchRequest(const QString &params) const
{
    // Without a BatchKey scope alive the request goes out as it was built. Under one, the key is
    // set for the batch as a whole, beside the keys the single lines carry inside Data, and the
    // GUID of the run's bill takes the place of the caller's when the scope was given one.
    if (m_batchKey.isEmpty())
        return params;
    QString keyed = params;
    set(keyed, "BookingKey", m_batchKey);
    if (!m_bookingBill.isEmpty())
        set(keyed, "GUID", m_bookingBill);
    return keyed;
}

// Works in three steps: build and send the request, check the whole reply, then write the server's
// ids and balances into payItems. The list changes only in the last step, so a caller that catches
// a failure from the first two still holds the lines it passed in. A trial takes the same path
// without a key, repair row or void.
void Tdm_AccountMgr::BatchPay(bool doTest, const QString &billCode, const QString &guid, bool addCentByRealMoney,
                              double addCentRate, QStringList &payItems)
{
    const QString prefix = text("本次结算请求失败：");
    // A batch may book member credit: what was kept of it is asked afresh.
    if (!doTest)
        m_memberCreditCache.clear();
    QString params;
    try {
        params = BatchPayRequest(doTest, billCode, guid, addCentByRealMoney, addCentRate, m_clientAffirm, payItems);
        if (!doTest)
            params = KeyedBatchRequest(params);
    } catch (const std::exception &e) {
        throw Exception(prefix + messageOf(e));
    }
    // What a repair row names: the card and the money of the payments.
    int firstCardId = 0;
    double total = 0;
    // Only payments count, not points or Mode 3 lines. A line without a card reads as 0, so the
    // search goes on to the next one: a member credit line of 30 followed by card 52 with 20 gives
    // card 52 and a total of 50. Both serve the repair row alone and are never sent.
    for (const QString &line : std::as_const(payItems)) {
        if (get(line, "Mode").trimmed() != QLatin1String("1"))
            continue;
        if (firstCardId == 0)
            firstCardId = get(line, "CardID").toInt();
        total += get(line, "PayMoney").toDouble();
    }

    QDomDocument reply;
    try {
        reply = CallBooking(QStringLiteral("Card_BatchPay"), params, !doTest, billCode, guid, firstCardId, 0, total);
    } catch (const TServerRefusalException &e) {
        // The server answered and booked none of the batch: a caller that
        // journals the batch has nothing to look up or take back.
        throw TServerRefusalException(prefix + messageOf(e));
    } catch (const std::exception &e) {
        // Any failure but a refusal arrives here and leaves as a plain Exception. For a real batch
        // without a journalling caller, CallBooking has already kept the repair row and added the
        // words about the unknown outcome.
        throw Exception(prefix + messageOf(e));
    }

    // The whole reply is checked before a key is written, so that a reply
    // the shop cannot take in leaves the list as it was and its bookings can
    // be voided as one.
    const QDomElement items = reply.documentElement().firstChildElement(QStringLiteral("PayItems"));
    QString fault;
    for (QDomElement e = items.firstChildElement(); !e.isNull() && fault.isEmpty(); e = e.nextSiblingElement()) {
        bool ok = false;
        const int index = e.attribute(QStringLiteral("Index")).toInt(&ok);
        // A missing Index fails like one out of range, as an empty text does not convert. The
        // writing loop below indexes payItems with this number unchecked, so this test must stay
        // ahead of it.
        if (!ok || index < 0 || index >= payItems.size()) {
            fault = text("服务端返回的结算项目序号有误");
            break;
        }
        const QString &line = payItems.at(index);
        // The pay mode is read from the line that was sent, as the reply is only asked for its
        // Mode. A missing TimeItems element is a fault, while one with no entries passes.
        if (e.attribute(QStringLiteral("Mode")).trimmed() == QLatin1String("1") && get(line, "PayMode").trimmed() == QLatin1String("7")) {
            const QDomElement times = e.firstChildElement(QStringLiteral("TimeItems"));
            if (times.isNull()) {
                fault = text("服务端返回的计次结算数据有误");
                break;
            }
            const int count = int(linesOf(get(line, "PayTimeSet")).size());
            for (QDomElement t = times.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("TimeItem"))) {
                const int j = t.attribute(QStringLiteral("Index")).toInt(&ok);
                // The number later picks an element of the split PayTimeSet, where one outside the
                // list would be undefined behaviour. For two time items sent, only 0 and 1 are
                // accepted.
                if (!ok || j < 0 || j >= count)
                    fault = text("服务端返回的计次结算数据有误");
            }
        }
    }
    if (!fault.isEmpty()) {
        if (!doTest) {
            // Void every booking the reply names, keyed by the pay mode the
            // request gave its line; what cannot be matched is kept for repair.
            AccountXmlWriter cancel(QStringLiteral("Data"), QStringLiteral("GB2312"));
            cancel.start(QStringLiteral("PayItems"));
            QStringList unmatched;
            // Starts again at the first item and runs through the whole reply, since the check
            // above stopped at the first fault and bookings may stand after it.
            for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                bool ok = false;
                const int index = e.attribute(QStringLiteral("Index")).toInt(&ok);
                const QString mode = e.attribute(QStringLiteral("Mode")).trimmed();
                const bool known = ok && index >= 0 && index < payItems.size();
                const QString payMode = known ? get(payItems.at(index), "PayMode").trimmed() : QString();
                // Earned points report their booking as AddCentDetailID, but the cancel expects it
                // as DetailID, so the attribute changes its name here.
                if (mode == QLatin1String("2") && known) {
                    cancel.start(QStringLiteral("PayItem"));
                    cancel.attr(QStringLiteral("Mode"), QStringLiteral("2"));
                    cancel.attr(QStringLiteral("PayMode"), payMode);
                    cancel.attr(QStringLiteral("DetailID"), e.attribute(QStringLiteral("AddCentDetailID")));
                    if (const QString key = get(payItems.at(index), "BookingKey"); !key.isEmpty())
                        cancel.attr(QStringLiteral("BookingKey"), key);
                    cancel.end();
                } else if (mode == QLatin1String("1") && known && isCardPayMode(payMode.toInt())) {
                    cancel.start(QStringLiteral("PayItem"));
                    cancel.attr(QStringLiteral("Mode"), QStringLiteral("1"));
                    cancel.attr(QStringLiteral("PayMode"), payMode);
                    cancel.attr(QStringLiteral("DetailID"), e.attribute(QStringLiteral("DetailID")));
                    if (const QString key = get(payItems.at(index), "BookingKey"); !key.isEmpty())
                        cancel.attr(QStringLiteral("BookingKey"), key);
                    cancel.end();
                } else if (mode == QLatin1String("1") && known && payMode == QLatin1String("7")) {
                    cancel.start(QStringLiteral("PayItem"));
                    cancel.attr(QStringLiteral("Mode"), QStringLiteral("1"));
                    cancel.attr(QStringLiteral("PayMode"), QStringLiteral("7"));
                    cancel.start(QStringLiteral("TimeItems"));
                    const QDomElement times = e.firstChildElement(QStringLiteral("TimeItems"));
                    const QStringList sent = linesOf(get(payItems.at(index), "PayTimeSet"));
                    for (QDomElement t = times.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                         t = t.nextSiblingElement(QStringLiteral("TimeItem"))) {
                        cancel.start(QStringLiteral("TimeItem"));
                        cancel.attr(QStringLiteral("DetailID"), t.attribute(QStringLiteral("DetailID")));
                        // The detail is named for cancelling whether or not its Index fits; the
                        // number is needed only to find the key that was sent with it. An entry
                        // with a bad Index is therefore cancelled without a key.
                        const int j = t.attribute(QStringLiteral("Index")).toInt(&ok);
                        if (ok && j >= 0 && j < sent.size() && !get(sent.at(j), "BookingKey").isEmpty())
                            cancel.attr(QStringLiteral("BookingKey"), get(sent.at(j), "BookingKey"));
                        cancel.end();
                    }
                    cancel.end();
                    cancel.end();
                } else if (e.hasAttribute(QStringLiteral("DetailID")) || e.hasAttribute(QStringLiteral("AddCentDetailID"))) {
                    QDomDocument one;
                    one.appendChild(one.importNode(e, true));
                    unmatched << one.toString(-1);
                }
            }
            QString cancelParams;
            set(cancelParams, "Data", cancel.finish());
            QString voidFailure;
            try {
                // Sent with Call and not CallBooking, so that a failure here makes no repair row
                // of its own. The text is held back and one row below covers both a failed void
                // and the unmatched items.
                Call(QStringLiteral("Card_BatchPayCancel"), cancelParams);
            } catch (const std::exception &e) {
                voidFailure = messageOf(e);
            }
            if (!voidFailure.isEmpty() || !unmatched.isEmpty()) {
                // Under the caller's journal its take-back asks the server
                // what still stands under the bill.
                if (m_journaledByCaller > 0)
                    throw Exception(prefix + fault);
                // The row takes the whole reply, including bookings the void may have taken back
                // already. If one of three items has a bad Index and the void succeeds, two are
                // gone from the server, yet all three are in the row.
                KeepRepair(QStringLiteral("Card_BatchPay"), billCode, guid, firstCardId, 0, total,
                           reply.toString(-1), fault + QLatin1Char(' ') + voidFailure);
                throw Exception(prefix + fault + text("；服务端的扣款未能撤销，已记录待处理"));
            }
            throw Exception(prefix + fault + text("；服务端的扣款已撤销"));
        }
        throw Exception(prefix + fault);
    }

    for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const int index = e.attribute(QStringLiteral("Index")).toInt();
        // Works on a copy that goes back into the list once every value of the item is set. The
        // index needs no test any more, as the check above has passed for each item.
        QString line = payItems.at(index);
        const QString mode = e.attribute(QStringLiteral("Mode")).trimmed();
        if (mode == QLatin1String("1")) {
            const int payMode = get(line, "PayMode").trimmed().toInt();
            if (payMode == 7) {
                QStringList times = linesOf(get(line, "PayTimeSet"));
                const QDomElement timeItems = e.firstChildElement(QStringLiteral("TimeItems"));
                for (QDomElement t = timeItems.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                     t = t.nextSiblingElement(QStringLiteral("TimeItem"))) {
                    // A reference, so the values land in the split list, which is then joined back
                    // into the line. The server's RealMoney is stored as FundMoney on a time item
                    // but under its own name on a card payment, and a missing InBalance becomes
                    // "0".
                    QString &timeLine = times[t.attribute(QStringLiteral("Index")).toInt()];
                    set(timeLine, "DetailID", t.attribute(QStringLiteral("DetailID")));
                    set(timeLine, "FundMoney", t.attribute(QStringLiteral("RealMoney")));
                    set(timeLine, "AccountMoney", t.attribute(QStringLiteral("AccountMoney")));
                    set(timeLine, "MoneySurplus", t.attribute(QStringLiteral("MoneySurplus")));
                    set(timeLine, "TimeSurplus", t.attribute(QStringLiteral("TimeSurplus")));
                    set(timeLine, "InBalance", t.hasAttribute(QStringLiteral("InBalance")) ? t.attribute(QStringLiteral("InBalance"))
                                                                                             : QStringLiteral("0"));
                    set(timeLine, "AccountCate", t.attribute(QStringLiteral("AccountCate")));
                }
                set(line, "PayTimeSet", joinLines(times));
            } else if (isCardPayMode(payMode)) {
                set(line, "DetailID", e.attribute(QStringLiteral("DetailID")));
                set(line, "RealMoney", e.attribute(QStringLiteral("RealMoney")));
                set(line, "AccountMoney", e.attribute(QStringLiteral("AccountMoney")));
                // Written only when the server sent it, so that a missing balance does not
                // overwrite the line's value with an empty one.
                if (e.hasAttribute(QStringLiteral("MoneySurplus")))
                    set(line, "MoneySurplus", e.attribute(QStringLiteral("MoneySurplus")));
            }
        } else if (mode == QLatin1String("2")) {
            set(line, "AddCent", e.attribute(QStringLiteral("AddCent")));
            set(line, "AddCentDetailID", e.attribute(QStringLiteral("AddCentDetailID")));
        } else if (mode == QLatin1String("3")) {
            set(line, "Value", e.hasAttribute(QStringLiteral("Value")) ? e.attribute(QStringLiteral("Value")) : QStringLiteral("0"));
        }
        payItems[index] = line;
    }
}

// Both Mode and PayMode must be numbers on each line, also on one that cancels points. Time items
// are fetched through CountSettleDetails, which may read the database, so building the text can
// raise before anything is sent.
QString Tdm_AccountMgr::BatchCancelParams(const QStringList &cancelItems)
{
    AccountXmlWriter data(QStringLiteral("Data"), QStringLiteral("GB2312"));
    data.start(QStringLiteral("PayItems"));
    for (const QString &line : cancelItems) {
        const int mode = intOf(get(line, "Mode"));
        const int payMode = intOf(get(line, "PayMode"));
        data.start(QStringLiteral("PayItem"));
        data.attr(QStringLiteral("Mode"), QString::number(mode));
        data.attr(QStringLiteral("PayMode"), QString::number(payMode));
        // The key of the booking taken back: the server refuses a cancel
        // whose key is not the booking's (none for a booking made before
        // keys existed).
        if (const QString key = get(line, "BookingKey"); !key.isEmpty() && (mode == 2 || isCardPayMode(payMode)))
            data.attr(QStringLiteral("BookingKey"), key);
        if (mode == 1 && isCardPayMode(payMode)) {
            // The id is read from CardDetailID, whereas BatchPay writes it to the pay line as
            // DetailID, so a caller that turns paid lines into cancel lines has to carry it over.
            // The points' id has the same name in both.
            data.attr(QStringLiteral("DetailID"), get(line, "CardDetailID"));
        } else if (mode == 1 && payMode == 7) {
            data.start(QStringLiteral("TimeItems"));
            for (const QString &detail : CountSettleDetails(line)) {
                data.start(QStringLiteral("TimeItem"));
                data.attr(QStringLiteral("DetailID"), get(detail, "DetailID"));
                if (const QString key = get(detail, "BookingKey"); !key.isEmpty())
                    data.attr(QStringLiteral("BookingKey"), key);
                data.end();
            }
            data.end();
        } else if (mode == 2) {
            data.attr(QStringLiteral("DetailID"), get(line, "AddCentDetailID"));
        }
        data.end();
    }
    QString params;
    set(params, "Data", data.finish());
    return params;
}

// Sorts the bookings by where they stand and sends at most two cancels, one to the mirror's queue
// and one to the server. The lines are copied before ids and keys are changed, so the caller's
// list stays as it was.
void Tdm_AccountMgr::BatchPayCancel(const QStringList &cancelItems, const QString &billCode)
{
    // Dropped before anything is sent, so the next look-up asks the server again even when the
    // cancel fails or its outcome stays unknown.
    m_memberCreditCache.clear();
    // Items booked offline (minus their queued call) and still queued are
    // taken out of the queue, so the replay never sends them; once sent,
    // they are cancelled under the server's id like the others. The time
    // items of a count settle are bookings of their own, each routed so.
    QStringList toServer, queued;
    // The id the server knows a booking by; 0 while it waits in the queue.
    const auto onServer = [this](int detail) { return detail >= 0 ? detail : ReplayedDetailOf(detail); };
    // A booking the mirror answered is booked on the server by its replay,
    // under the queued call's key (none for a call an earlier version
    // queued): its cancel names that key, whether the pay line still holds
    // minus the call's id or already the server's detail (the line keeps
    // the key the replay wrote on it once the queue's row went).
    const auto replayedKey = [&](QString &line, int detail, const char *actions) {
        const QString key = ReplayedCallKey(detail, QLatin1String(actions), billCode);
        // For a negative id the line's key is replaced even by an empty one, which
        // BatchCancelParams then leaves out. For an id of the server's own the key changes only
        // when a replayed call is found, so a booking made online keeps the key it was booked
        // under.
        if (detail < 0 || !key.isEmpty())
            set(line, "BookingKey", key);
    };
    for (QString line : cancelItems) {
        const bool earned = get(line, "Mode").trimmed() == QLatin1String("2");
        if (!earned && get(line, "PayMode").trimmed() == QLatin1String("7")) {
            QStringList serverTimes, queuedTimes;
            for (QString time : CountSettleDetails(line)) {
                const int detail = get(time, "DetailID").toInt();
                replayedKey(time, detail, "8");
                // With details 71, -5 and -6, where the replay booked -5 as 903 and -6 still
                // waits, 71 and 903 go to the server and -6 to the queue. A detail of 0 also goes
                // to the server: its id is 0 as well, but no queued call stands behind it.
                if (const int id = onServer(detail); id != 0 || detail == 0) {
                    if (id != detail)
                        set(time, "DetailID", QString::number(id));
                    serverTimes << time;
                } else {
                    queuedTimes << time;
                }
            }
            // A row without items still goes, as an empty list.
            if (serverTimes.isEmpty() && queuedTimes.isEmpty()) {
                toServer << line;
                continue;
            }
            // Carried with the line from here on, split by where they stand.
            set(line, "PayDetailID", QStringLiteral("0"));
            // One row may end up in both lists, each copy with its own share. Filling PayTimeSet
            // is what keeps the split: BatchCancelParams asks CountSettleDetails again, which
            // would otherwise go back to the stored row and name all its details.
            if (!serverTimes.isEmpty()) {
                set(line, "PayTimeSet", joinLines(serverTimes));
                toServer << line;
            }
            if (!queuedTimes.isEmpty()) {
                set(line, "PayTimeSet", joinLines(queuedTimes));
                queued << line;
            }
            continue;
        }
        const char *key = earned ? "AddCentDetailID" : "CardDetailID";
        const int detail = get(line, key).toInt();
        const int payMode = get(line, "PayMode").trimmed().toInt();
        // The kinds of queued call follow from what is cancelled, so that a call of another kind
        // with the same detail id does not lend its key. Points take precedence over the pay mode,
        // which a points line carries too.
        replayedKey(line, detail, earned ? "4,9" : payMode == 10 ? "7" : payMode == 3 ? "6" : "1,5");
        if (const int id = onServer(detail); id != 0 || detail == 0) {
            if (id != detail)
                set(line, key, QString::number(id));
            toServer << line;
        } else {
            queued << line;
        }
    }
    try {
        // The queue goes first. If the mirror is missing or fails, the server has not been called;
        // if the server fails afterwards, the queued items are already out. With only queued
        // items, no cancel is sent to the server.
        if (!queued.isEmpty())
            QueueOfOfflineCalls()->Card_BatchPayCancel(BatchCancelParams(queued));
        if (!toServer.isEmpty())
            Call(QStringLiteral("Card_BatchPayCancel"), BatchCancelParams(toServer));
    } catch (const TRemoteSvrException &e) {
        // Unanswered: whether the server cancelled is unknown, and the
        // caller must be able to tell that from a refusal.
        throw TRemoteSvrException(text("在服务端取消结算失败: ") + messageOf(e));
    } catch (const std::exception &e) {
        throw Exception(text("在服务端取消结算失败: ") + messageOf(e));
    }
}

QStringList Tdm_AccountMgr::CountSettleDetails(const QString &cancelLine)
{
    // Items booked for a row that was never stored carry their account
    // details with them; a stored row's are looked up.
    const QString carried = get(cancelLine, "PayTimeSet");
    // A line with neither carried details nor a numeric PayDetailID raises in intOf instead of
    // passing as a row without items.
    return carried.isEmpty() ? m_dao.GetPayItemTimeDetailIds(intOf(get(cancelLine, "PayDetailID"))) : linesOf(carried);
}

void Tdm_AccountMgr::PackageItemsCancel(const QStringList &items)
{
    // An empty list must stop here: its PayTimeSet would be empty, and CountSettleDetails would
    // then look for a PayDetailID this line does not have and raise.
    if (items.isEmpty())
        return;
    QString line;
    set(line, "Mode", QStringLiteral("1"));
    set(line, "PayMode", QStringLiteral("7"));
    set(line, "PayTimeSet", joinLines(items));
    // Going through BatchPayCancel gives these items the same split between queue and server as a
    // stored row's. No bill is named, so a replayed call is looked up among those of any bill.
    BatchPayCancel({line});
}

void Tdm_AccountMgr::CheckCreditAgainstCardBalance(bool doTest, int memberId, const QStringList &payItems)
{
    if (doTest)
        return;
    const QString check = m_dao.Common().GetRunParam(QStringLiteral("CanCheckPABalanceGreaterMC"), QStringLiteral("false"));
    // The setting counts as on for "true" in any letter case or for "1"; anything else, including
    // no setting at all, turns the check off before the member or card is asked about.
    if (check.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0 && check.trimmed() != QLatin1String("1"))
        return;
    if (memberId <= 0)
        return;
    // The member's credit balance is what the member owes on account.
    const double owed = -get(GetMemberCreditInfo(memberId), "AccountSurplus").toDouble();
    // An AccountSurplus of -120 means 120 owed. A credit at zero or in the member's favour, a
    // missing value and a remainder below half a cent all end the check here.
    if (!(owed > 0.004))
        return;
    // Searches from the end, so the last stored-value payment decides and the loop returns after
    // it. A list without one is not checked at all.
    for (int i = int(payItems.size()) - 1; i >= 0; --i) {
        const QString &line = payItems.at(i);
        if (get(line, "Mode").trimmed() != QLatin1String("1") || get(line, "PayMode").trimmed() != QLatin1String("2"))
            continue;
        const double balance = get(GetMoneyAccountInfo(get(line, "CardID").toInt()), "fValidSurplusMoney").toDouble();
        // The balance is from before the batch, so this payment is taken off first. With 120 owed
        // and 200 on the card, paying 80 leaves 120 and passes, while 80.01 leaves 119.99 and
        // raises. The 0.004 absorbs rounding in the doubles but stays below one cent.
        if (owed > balance - get(line, "PayMoney").toDouble() + 0.004)
            throw Exception(text("结算之后的卡金余额不能小于会员挂账余额"));
        return;
    }
}

} // namespace quellix
