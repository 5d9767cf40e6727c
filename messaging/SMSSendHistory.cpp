/*
 * Merges recipient numbers, sends a text to them and keeps a log of what was sent. SendAndLog ties
 * the parts together: it sends through Tdm_CSSMS, writes one history row with Append and returns
 * the Summary text. A row holds all its recipients as one comma text, written by CommaText and
 * readable again with FromCommaText.
 */
#include "SMSSendHistory.h"

#include "Tdm_CSSMS.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include "remote/ICloudTransferWait.h"

#include <QSet>

#include <atomic>
#include <thread>
#include <QSqlQuery>

namespace quellix {

SMSSendHistory::SMSSendHistory(DbConnection &db) : m_db(db) {}

// Quotes an entry only if it holds a space, comma or quote, and doubles the quotes inside. The
// entries 12 and 3,4 become 12,"3,4".
QString SMSSendHistory::CommaText(const QStringList &numbers)
{
    QStringList parts;
    for (const QString &n : numbers) {
        if (n.contains(QLatin1Char(' ')) || n.contains(QLatin1Char(',')) || n.contains(QLatin1Char('"'))) {
            QString quoted = n;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        } else {
            parts.append(n);
        }
    }
    return parts.join(QLatin1Char(','));
}

// Undoes CommaText: 12,"3,4" gives the two entries 12 and 3,4. Empty text gives an empty list, not
// a list with one empty entry.
QStringList SMSSendHistory::FromCommaText(const QString &text)
{
    QStringList list;
    if (text.isEmpty())
        return list;
    QString current;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one quote character; the extra step
                // skips its second half.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"') && current.isEmpty()) {
            // A quote opens a quoted part only at the start of an entry; further in, it is an
            // ordinary character.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            list.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last entry has no comma behind it and is added here, so a text ending in a comma gives a
    // final empty entry.
    list.append(current);
    return list;
}

namespace {

// Keeps current as it is, repeats included, and appends each collected number not yet present, in
// order: 1,2 with 2,3,3 gives 1,2,3. Numbers are compared as exact text. Both stop and wait may be
// null.
QStringList merge(const QStringList &current, const QStringList &collected, const std::atomic<bool> *stop,
                  ICloudTransferWait *wait)
{
    QStringList merged = current;
    QSet<QString> present(current.begin(), current.end());
    const qint64 total = collected.size();
    for (qint64 i = 0; i < total; ++i) {
        // Leaves with a partial list, which the caller must drop.
        if (stop && stop->load())
            break;
        const QString &n = collected.at(i);
        if (!present.contains(n)) {
            present.insert(n);
            merged.append(n);
        }
        // Reports once per 1000 numbers to keep the calls few; 2500 numbers report at 1000 and
        // 2000.
        if (wait && (i + 1) % 1000 == 0)
            wait->SetProgress(i + 1, total);
    }
    return merged;
}

} // namespace

QStringList SMSSendHistory::MergeNumbers(const QStringList &current, const QStringList &collected)
{
    return merge(current, collected, nullptr, nullptr);
}

QStringList SMSSendHistory::MergeNumbersWaiting(const QStringList &current, const QStringList &collected,
                                                ICloudTransferWait *wait)
{
    if (!wait)
        return MergeNumbers(current, collected);
    QStringList merged;
    std::atomic<bool> stop{false};
    const int waitNo = wait->BeginWait();
    std::jthread worker([&] {
        merged = merge(current, collected, &stop, wait);
        wait->Finish(true, QString(), waitNo);
    });
    QString error;
    const int outcome = wait->ShowWait(QStringLiteral("正在将号码加入发送短信的号码集"), error, 2, 0, true);
    // After a stop this ends the loop at its next number; after a normal end it changes nothing.
    // The worker writes to locals of this method, so it is joined before merged is read or an
    // exception is thrown.
    stop = true;
    worker.join();
    if (outcome == 2)
        throw Exception(error);
    if (outcome == 3)
        throw Exception(QStringLiteral("操作已被人为中断"));
    return merged;
}

void SMSSendHistory::Open(MemTable &history)
{
    QSqlQuery q = m_db.query(QStringLiteral("select nID, dSendTime, sContent, DestSet, nToCount from SMS_SendHistory"
                                            " order by nID desc"));
    history.close();
    history.setFields({{QStringLiteral("nID"), FieldType::Integer, 0, {}},
                       {QStringLiteral("dSendTime"), FieldType::String, 20, QStringLiteral("发送时间")},
                       {QStringLiteral("sContent"), FieldType::WideString, 255, QStringLiteral("内容")},
                       {QStringLiteral("DestSet"), FieldType::Memo, 0, {}},
                       {QStringLiteral("nToCount"), FieldType::Integer, 0, QStringLiteral("接收者数")}});
    history.open();
    // Append stores DestSet as UTF-8 bytes, so it is decoded here instead of being passed on as it
    // comes.
    while (q.next())
        history.appendRecord({q.value(0), q.value(1), q.value(2), QString::fromUtf8(q.value(3).toByteArray()),
                              q.value(4)});
    if (history.rowCount() > 0)
        history.moveTo(0);
}

// Blank numbers are left out of both the list and the count, so the two agree. The others are
// stored untrimmed.
int SMSSendHistory::Append(const QDateTime &at, const QString &content, const QStringList &numbers)
{
    QStringList kept;
    for (const QString &n : numbers)
        if (!n.trimmed().isEmpty())
            kept.append(n);
    m_db.exec(QStringLiteral("insert into SMS_SendHistory (dSendTime, sContent, DestSet, nToCount) values (?, ?, ?, ?)"),
              {at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), content, CommaText(kept).toUtf8(),
               int(kept.size())});
    return int(m_db.lastInsertId());
}

void SMSSendHistory::Clear() { m_db.exec(QStringLiteral("delete from SMS_SendHistory")); }

// With 10 numbers and 8 sent, the text reports 8 sent and 2 failed; the units used are added in
// both cases.
QString SMSSendHistory::Summary(int listCount, int sent, int units)
{
    const QString used = QStringLiteral(",消耗短信 %1 条").arg(units);
    if (sent == listCount)
        return QStringLiteral("短信已发送给 %1 个号码").arg(sent) + used;
    return QStringLiteral("短信已发送给 %1 个号码，有 %2 个号码未发送成功").arg(sent).arg(listCount - sent) + used;
}

QString SMSSendHistory::SendAndLog(Tdm_CSSMS &sms, const QStringList &numbers, const QString &content,
                                   const QDateTime &now, const Log &log, int *rowId)
{
    const QString errorMark = QStringLiteral("<错误>");
    // The sending works on this copy, so the summary below still counts the list as it was given.
    QStringList copy = numbers;
    int sent = 0;
    int units = 0;
    // Two levels of catching: a failed send is logged and still gets its history row, while a
    // failed history write is logged without hiding the summary. In that second case rowId is left
    // unchanged.
    try {
        // A failure is reported, never retried: numbers of the batches that
        // went would receive the text twice.
        try {
            sms.SendSMS(QStringLiteral("MsgCate=1"), copy, content, sent, units);
        } catch (const Exception &e) {
            log(errorMark + e.message());
        }
        const int id = Append(now, content, copy);
        if (rowId)
            *rowId = id;
    } catch (const Exception &e) {
        log(errorMark + QStringLiteral("发送短信失败：") + e.message());
    }
    return Summary(int(numbers.size()), sent, units);
}

} // namespace quellix
