/*
 * Runs one request to the client-access service on a background thread and hands the outcome to
 * the thread that owns the object. Start loads the last message time stamp and launches the
 * thread; the XML reply yields the server time, the file quota and the messages. Message rows are
 * parsed into a local table, parked as plain values under the mutex, and put into the member table
 * by ReportError, which is queued when the thread finishes. The mutex guards the error text,
 * server time, time stamp and parked rows; the state, quota and flags read across threads are
 * atomics.
 */
#include "TDM_ClientAccess.h"
#include "core/tools/FailureLog.h"

#include "core/sys/DbConnection.h"
#include "SoapTransport.h"
#include "core/data/Tvx_WebTools.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/InputLimits.h"

#include <QDomDocument>

namespace quellix {
namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Gives nullopt both when the parser raises an Exception and when it answers an invalid value, so
// callers need one check.
std::optional<QDateTime> readDateTime(const QString &text)
{
    try {
        const QDateTime value = Tvx_DateTimeTools::StrToDateTimeStd(text.trimmed());
        if (value.isValid())
            return value;
    } catch (const Exception &) {
        // not a date-time: the caller decides what stands in
    }
    return std::nullopt;
}

// " 12 " gives 12; an empty text or "1.5" gives nullopt, which keeps an unreadable number apart
// from a real 0.
std::optional<qint64> readInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "True", "1" and "-1" are true; "0", an empty text and "yes" are false.
bool readBoolean(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok && n != 0;
}

// The exchange's thread and the GUI thread both reach the table, each
// through a connection of its own.
DbConnection &openConnection(const DbSettings &settings)
{
    return DbConnection::forCurrentThread(settings);
}

} // namespace

TDM_ClientAccess::TDM_ClientAccess(DbSettings db, ClientAccessIdentity identity, QObject *parent)
    : QObject(parent), m_db(std::move(db)), m_identity(std::move(identity))
{
    // The service has its own address; it is reached without the proxy.
    HTTPRIO1.setUrl(Tvx_WebTools::JoinUrl(m_identity.baseUrl, QStringLiteral("WebService_ClientAccess.asmx")));
    DefineMessageFields(m_messages);
}

TDM_ClientAccess::~TDM_ClientAccess()
{
    // The thread uses this object's members, so it must have ended before they go. It is not
    // joinable when Start launched none or WaitForExchange has already joined it.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

// Field order matters: RequestClientBasicInfo copies rows by field index and ReportError appends
// them by position, so both tables must be defined here.
void TDM_ClientAccess::DefineMessageFields(MemTable &table)
{
    table.close();
    table.clearFields();
    table.addField(QStringLiteral("ID"), FieldType::Integer);
    table.addField(QStringLiteral("Caption"), FieldType::String, 50);
    table.addField(QStringLiteral("DownloadName"), FieldType::String, 50);
    table.addField(QStringLiteral("Url"), FieldType::String, 100);
    table.addField(QStringLiteral("Size"), FieldType::Float);
    table.addField(QStringLiteral("CheckWord"), FieldType::Integer);
    table.addField(QStringLiteral("MsgTime"), FieldType::DateTime);
    table.addField(QStringLiteral("Message"), FieldType::Memo);
    table.open();
}

void TDM_ClientAccess::Start()
{
    if (m_started)
        return;
    m_started = true;
    // Read before the thread exists, because requestArgs sends this stamp with the request.
    const QDateTime stamp = LoadMsgTimeStamp();
    {
        std::lock_guard lock(m_mutex);
        m_msgTimeStamp = stamp;
    }
    if (m_identity.serialNumber.isEmpty() || m_identity.baseUrl.trimmed().isEmpty()) {
        // Nothing is asked, so no server time can come: the log-in must not wait.
        m_state = NoServerTime;
        return;
    }
    HTTPRIO1.setStopToken(std::stop_token());
    m_thread = std::jthread([this](std::stop_token stop) {
        // Ties the client to this thread's token, so that the destructor's request_stop can reach
        // a request still waiting for its reply.
        HTTPRIO1.setStopToken(stop);
        try {
            RequestClientBasicInfo();
        } catch (...) {
            // The thread's edge: the log-in shows the error text.
            FailureLog::WriteCurrent(QStringLiteral("客户端基本信息请求失败"));
            std::lock_guard lock(m_mutex);
            // RequestClientBasicInfo stores the text of the exceptions it catches itself; a text
            // already there is kept.
            if (m_errorText.isEmpty())
                m_errorText = FailureLog::CurrentText();
        }
        // The manager is kept per thread, so it has to be released here, on the exchange's own
        // thread and after its last request.
        SoapTransport::releaseForCurrentThread();
        // Still Running means that no readable server time came, whether the request failed or the
        // reply lacked one. Settling the state here lets a log-in that watches it stop waiting.
        if (m_state == Running)
            m_state = NoServerTime;
        // Queued, so ReportError runs in the thread this object lives in and the member table is
        // not filled from the exchange's thread. With this object as context, Qt drops the call if
        // the object is destroyed first.
        QMetaObject::invokeMethod(this, [this] { ReportError(); }, Qt::QueuedConnection);
    });
}

// Call it without holding m_mutex: MsgTimeStamp() locks it, and std::mutex is not recursive.
QString TDM_ClientAccess::requestArgs() const
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("SerialNumber"), m_identity.serialNumber);
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ExtraID"), m_identity.extraId);
    Tvx_StrTools::SetParamValue(args, QStringLiteral("UKeyCategory"), QString::number(m_identity.category));
    // With no stamp stored yet this sends "2007-01-01 00:00:00", the default of LoadMsgTimeStamp.
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ToClientMsgTimeStamp"), MsgTimeStamp().toString(kStampFormat));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("IsManage"), QStringLiteral("True"));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("VersionNumber"), QString::number(VersionRelease));
    // The service reads the caption's escapes as UTF-8 bytes, not GBK.
    args += QStringLiteral(";mainformcaption=") + QString::fromLatin1(Tvx_StrTools::UrlEncodeBytes(MainFormCaption.toUtf8()));
    return args;
}

void TDM_ClientAccess::RequestClientBasicInfo()
{
    {
        std::lock_guard lock(m_mutex);
        m_errorText.clear();
    }
    // m_done is set once a reply has been parsed, even one whose Succeed is false. A failed
    // attempt can therefore be repeated, while a completed one is not sent again.
    if (m_done || m_identity.serialNumber.isEmpty())
        return;
    try {
        const QString reply = HTTPRIO1.Invoke(QStringLiteral("GetClientBasicInfo"),
                                              {SoapArg::text(QStringLiteral("sArgs"), requestArgs()),
                                               SoapArg::integer(QStringLiteral("nCheckWord"), 0)});
        MemTable received;
        DefineMessageFields(received);
        const bool any = ParseClientBasicInfo(received, reply);
        if (any) {
            // Only plain values cross to the other thread, not the table. The list is built before
            // the lock is taken, which keeps the locked part down to two assignments.
            QList<QVariantList> rows;
            for (int r = 0; r < received.rowCount(); ++r) {
                QVariantList row;
                for (int f = 0; f < received.fieldCount(); ++f)
                    row << received.valueAt(r, f);
                rows << row;
            }
            std::lock_guard lock(m_mutex);
            m_receivedRows = rows;
            m_hasReceivedRows = true;
        }
        m_done = true;
    } catch (const Exception &e) {
        std::lock_guard lock(m_mutex);
        m_errorText = e.message();
    } catch (const std::exception &e) {
        std::lock_guard lock(m_mutex);
        m_errorText = QString::fromUtf8(e.what());
    }
}

// Takes the server time, the success flag, the quota and the messages in that order, and what an
// earlier step stored stands when a later one gives up. False means that no messages were read,
// not that the reply was malformed, which raises. Call it without m_mutex held.
bool TDM_ClientAccess::ParseClientBasicInfo(MemTable &messages, const QString &reply)
{
    QDomDocument doc;
    if (!InputLimits::setContent(doc, reply))
        throw Exception(QStringLiteral("服务端返回的信息格式有误"));
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName() != QStringLiteral("Result"))
        throw Exception(QStringLiteral("服务端返回的信息中没有 Result"));

    // An unreadable time is no server time: handing the local clock on would
    // let the log-in believe the server's time had arrived.
    if (const auto now = readDateTime(root.attribute(QStringLiteral("ServiceNow")))) {
        {
            std::lock_guard lock(m_mutex);
            m_serverTime = *now;
        }
        // The time is stored before the state changes, so whoever sees ServerTimeReceived also
        // finds ServerTime() filled. The signal goes out after the lock is released, because a
        // directly connected slot runs here and may call ServerTime().
        m_state = ServerTimeReceived;
        emit ServerTimeArrived(*now);
    }
    // The server time above counts even for a refused request; quota, access and messages do not.
    if (!readBoolean(root.attribute(QStringLiteral("Succeed"))))
        return false;

    const QString maxText = root.attribute(QStringLiteral("CloudStorageMaxFiles"));
    const QString useText = root.attribute(QStringLiteral("CloudStorageUseFiles"));
    // The lambda lets an unreadable number end the quota step without ending the parse. With "abc"
    // and "5" neither value changes; with "100" and "abc" the maximum becomes 100 and the used
    // count stays. Access is granted either way.
    [&] {
        if (!maxText.isEmpty()) {
            const auto value = readInteger(maxText);
            if (!value)
                return;
            m_maxFiles = int(*value);
        }
        if (!useText.isEmpty()) {
            const auto value = readInteger(useText);
            if (!value)
                return;
            m_useFiles = int(*value);
        }
    }();
    m_canAccess = true;

    const QDomElement list = root.firstChildElement(QStringLiteral("ToClientMessages"));
    // Leaving before emptyTable keeps the caller's rows, and the stored stamp stays as it was.
    if (list.isNull() || list.firstChildElement().isNull())
        return false;
    messages.emptyTable();
    for (QDomElement m = list.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
        messages.append();
        messages.setValue(QStringLiteral("Caption"), m.attribute(QStringLiteral("Caption")));
        messages.setValue(QStringLiteral("DownloadName"), m.attribute(QStringLiteral("DownloadName")));
        messages.setValue(QStringLiteral("Url"), m.attribute(QStringLiteral("Url")));
        messages.setValue(QStringLiteral("Message"), m.text());
        // An absent or empty attribute leaves the field unset, while one that is present but
        // unreadable becomes 0, as with "x7". Size and CheckWord follow the same rule; an
        // unreadable MsgTime becomes the local time instead.
        const QString id = m.attribute(QStringLiteral("ID"));
        if (!id.isEmpty())
            messages.setValue(QStringLiteral("ID"), int(readInteger(id).value_or(0)));
        const QString size = m.attribute(QStringLiteral("Size"));
        if (!size.isEmpty()) {
            bool ok = false;
            const double value = size.trimmed().toDouble(&ok);
            messages.setValue(QStringLiteral("Size"), ok ? value : 0.0);
        }
        const QString check = m.attribute(QStringLiteral("CheckWord"));
        if (!check.isEmpty())
            messages.setValue(QStringLiteral("CheckWord"), int(readInteger(check).value_or(0)));
        const QString time = m.attribute(QStringLiteral("MsgTime"));
        if (!time.isEmpty())
            messages.setValue(QStringLiteral("MsgTime"), readDateTime(time).value_or(QDateTime::currentDateTime()));
        messages.post();
    }
    messages.first();
    // Comes after the loop so that a message that raises leaves the old stamp in place, to be sent
    // again next time. A missing or unreadable stamp also changes nothing.
    if (const auto stamp = readDateTime(list.attribute(QStringLiteral("ToClientMsgTimeStamp"))))
        SaveMsgTimeStamp(*stamp);
    return true;
}

QDateTime TDM_ClientAccess::LoadMsgTimeStamp()
{
    DbConnection &db = openConnection(m_db);
    QSqlQuery q = db.query(QStringLiteral("select ToClientMsgTimeStamp from ClientAccess order by intID limit 1"));
    if (q.next() && !q.value(0).isNull()) {
        if (const auto stamp = readDateTime(q.value(0).toString()))
            return *stamp;
    }
    // Stands in when the table has no row, the value is null or its text cannot be read.
    return QDateTime(QDate(2007, 1, 1), QTime(0, 0));
}

void TDM_ClientAccess::SaveMsgTimeStamp(const QDateTime &stamp)
{
    {
        std::lock_guard lock(m_mutex);
        m_msgTimeStamp = stamp;
    }
    DbConnection &db = openConnection(m_db);
    DbTransaction tx(db);
    const QString text = stamp.toString(kStampFormat);
    // In an empty table min(intID) is null and matches no row, so the update changes nothing and
    // the insert creates the row. The lowest intID is also the row LoadMsgTimeStamp reads.
    if (db.exec(QStringLiteral("update ClientAccess set ToClientMsgTimeStamp=? where intID=(select min(intID) from ClientAccess)"),
                {text})
        == 0)
        db.exec(QStringLiteral("insert into ClientAccess (ToClientMsgTimeStamp) values (?)"), {text});
    tx.commit();
}

void TDM_ClientAccess::ReportError()
{
    QList<QVariantList> rows;
    bool take = false;
    QString error;
    {
        std::lock_guard lock(m_mutex);
        take = m_hasReceivedRows;
        rows = m_receivedRows;
        // Clearing the flag makes the hand-over happen once: a second call leaves the table alone.
        // The lock is released before the signal below, so a slot may call ErrorText().
        m_hasReceivedRows = false;
        error = m_errorText;
    }
    if (take) {
        m_messages.emptyTable();
        for (const QVariantList &row : rows)
            m_messages.appendRecord(row);
        m_messages.first();
    }
    if (!error.trimmed().isEmpty())
        emit LogWritten(QStringLiteral("ClientAccess ReceiveError: ") + error);
}

int TDM_ClientAccess::MessageCount() const
{
    // Counts the member table, so rows still parked by the exchange do not show until ReportError
    // has taken them.
    return m_messages.isActive() ? m_messages.rowCount() : 0;
}

QString TDM_ClientAccess::ErrorText() const
{
    std::lock_guard lock(m_mutex);
    return m_errorText;
}

std::optional<QDateTime> TDM_ClientAccess::ServerTime() const
{
    std::lock_guard lock(m_mutex);
    return m_serverTime;
}

QDateTime TDM_ClientAccess::MsgTimeStamp() const
{
    std::lock_guard lock(m_mutex);
    return m_msgTimeStamp;
}

void TDM_ClientAccess::WaitForExchange()
{
    // Joining does not deliver the queued ReportError. The owning thread must return to its event
    // loop, or call ReportError itself, before the messages appear in the table.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace quellix
