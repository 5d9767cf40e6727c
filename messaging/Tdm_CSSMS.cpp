/*
 * Talks to the SMS web service: it logs in, reads the account's status and daily changes, and
 * sends one text to many numbers in batches. Calls go through invoke or invokeBool, which turn a
 * transport failure into NoAnswer so that the code above can tell silence from a refusal that a
 * new log-in may cure. SendSMS copies its input into a SendJob and runs SendBatches on the calling
 * thread for short lists or on m_worker for longer ones. Status replies update the shared account
 * fields from either thread, with signals queued to the object's own thread. One worker exists at
 * a time, and both the next send and the destructor wait for it.
 */
#include "Tdm_CSSMS.h"

#include "core/data/Tvx_WebTools.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/ICloudTransferWait.h"
#include "remote/RemoteSvrText.h"
#include "remote/SoapTransport.h"
#include "remote/SoapTransportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

namespace quellix {

namespace {

const QString kUnsentFilePrefix = QStringLiteral("群发未发送成功的号码集-");

// Blanks around the number are allowed, but a missing attribute reads as empty text and throws
// just like a malformed one. The message quotes the text as it was received.
int requiredStatusInt(const QDomElement &e, const QString &name)
{
    bool ok = false;
    const QString text = e.attribute(name);
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// A call to the SMS service that got no answer, said in the program's words:
// a log-in again would meet the same silence.
class NoAnswer : public Exception
{
public:
    using Exception::Exception;
};

// Only SoapTransportError is translated. Other exceptions pass through unchanged, and
// WithOneRelogin and SendBatches depend on that to decide whether a log-in is worth trying.
template <class Result, class Call>
Result answered(Call &&call)
{
    try {
        return call();
    } catch (const SoapTransportError &e) {
        throw NoAnswer(remotesvr::TransportFailureText(e));
    }
}

} // namespace

// The working state of one send: it belongs to the send, so it outlives a
// caller that stopped waiting while the worker still runs.
struct Tdm_CSSMS::SendJob
{
    QString params;
    QString content;
    QStringList numbers;
    // The counters and the stop flag are atomic because the caller reads or sets them while the
    // worker runs. The inputs are filled in before the thread starts and not changed afterwards.
    std::atomic<int> sendCount{0};
    std::atomic<int> descPoints{0};
    std::atomic<bool> stopped{false};
    bool relogged = false;
    bool onWorker = false;
    int waitNo = 0;
};

QString Tdm_CSSMS::LoginKey()
{
    Secrets secrets;
    return secrets.valueMadeOnce(QLatin1String(LoginKeyName), [] { return Secrets::RandomGuid(true); });
}

Tdm_CSSMS::Tdm_CSSMS(IAccount &account, Context context, QObject *parent)
    : QObject(parent), m_account(account), m_context(std::move(context))
{
    // Only defines the columns; LoadAccountDayChangeDetails opens and fills the table.
    m_dayChanges.setFields({
        {QStringLiteral("dDate"), FieldType::DateTime, 0, QStringLiteral("日期")},
        {QStringLiteral("nBuyPointCount"), FieldType::Integer, 0, QStringLiteral("账户充值|次数")},
        {QStringLiteral("nBuyPointTotal"), FieldType::Integer, 0, QStringLiteral("账户充值|短信数")},
        {QStringLiteral("fBuyPointMoney"), FieldType::Float, 0, QStringLiteral("账户充值|金额")},
        {QStringLiteral("nSendCount"), FieldType::Integer, 0, QStringLiteral("发送短信|次数")},
        {QStringLiteral("nSendTotal"), FieldType::Integer, 0, QStringLiteral("发送短信|短信数")},
    });
}

// The worker uses this object's members, so it must end before they are destroyed. After a stopped
// send this can take as long as the batch in flight.
Tdm_CSSMS::~Tdm_CSSMS() { WaitForWorker(); }

// A change does not touch a send already running, since SendSMS copies the signature into the
// job's parameters beforehand.
void Tdm_CSSMS::SetTailSign(const QString &sign)
{
    std::lock_guard lock(m_mutex);
    m_tailSign = sign;
}

// The parameter must stay a reference: the copy has to be made under the lock, and passing by
// value would make it before the lock is taken.
QString Tdm_CSSMS::lockedCopy(const QString &text) const
{
    std::lock_guard lock(m_mutex);
    return text;
}

QString Tdm_CSSMS::TailSign() const { return lockedCopy(m_tailSign); }
QString Tdm_CSSMS::SvrNotify() const { return lockedCopy(m_svrNotify); }
QString Tdm_CSSMS::SvrWarning() const { return lockedCopy(m_svrWarning); }
QString Tdm_CSSMS::LastFailureFile() const { return lockedCopy(m_lastFailureFile); }

// Builds a new client for each call, so a changed address or proxy applies from the next call on.
// The cookie store is what carries the session from one client to the next.
SoapClient Tdm_CSSMS::GetSMSOperateIntf() const
{
    SoapClient client;
    // The log-in holds for this program's SMS session only: every call of
    // this client carries the session's cookie.
    client.setCookieStore(m_cookies);
    const QString base = m_account.BaseUrl();
    client.setUrl(Tvx_WebTools::JoinUrl(base, QStringLiteral("WebService_SMSOperate.asmx")));
    // With the switch on but a blank address the call goes out directly.
    if (UseProxy.load() && !ProxyAddress.trimmed().isEmpty())
        client.setProxy(SoapProxy{true, ProxyAddress, ProxyUserName, ProxyPassword});
    return client;
}

QString Tdm_CSSMS::invoke(const QString &operation, const QList<SoapArg> &args) const
{
    return answered<QString>([&] { return GetSMSOperateIntf().Invoke(operation, args); });
}

bool Tdm_CSSMS::invokeBool(const QString &operation, const QList<SoapArg> &args) const
{
    return answered<bool>([&] { return GetSMSOperateIntf().InvokeBool(operation, args); });
}

// Login uses this text both as an argument and inside the keyed answer, so the two must be the
// same string. A serial number "A1" gives "2;A1".
QString Tdm_CSSMS::MakeLoginSerial() const
{
    return QStringLiteral("2;") + m_account.SerialNumber();
}

// Login may run on the send worker; the signal is then queued so that it is emitted on this
// object's thread.
void Tdm_CSSMS::ReportLoginMessage(const QString &text)
{
    if (QThread::currentThread() == thread())
        emit LoginMessage(text);
    else
        QMetaObject::invokeMethod(this, [this, text] { emit LoginMessage(text); }, Qt::QueuedConnection);
}

// Fetches a token, scrambles serial, token and password, joined in that order, with the stored key
// and sends the result with the serial. The mutex keeps two threads from mixing their tokens when
// both log in at once.
void Tdm_CSSMS::Login()
{
    std::lock_guard lock(m_loginMutex);
    bool accepted = false;
    try {
        const QString serial = MakeLoginSerial();
        ReportLoginMessage(QStringLiteral("登录到服务端..."));
        const QString token = invoke(QStringLiteral("GetOperateToken"));
        // The key never leaves this process in clear: only the keyed answer goes out.
        const QString key = LoginKey();
        const QString password = m_account.ProtectPassword();
        const QString answer = Tvx_StrTools::ScrambleToHex(serial + token + password, key);
        accepted = invokeBool(QStringLiteral("OperateLogin"), {SoapArg::text(QStringLiteral("sSerialNumber"), serial),
                                                              SoapArg::text(QStringLiteral("sResult"), answer)});
    } catch (const Exception &e) {
        // Wraps every failure on the way, NoAnswer included, as a plain Exception with a common
        // opening. A refused log-in is raised below, outside the try, and so keeps its own
        // wording.
        throw Exception(QStringLiteral("访问服务端失败:") + e.message());
    }
    if (!accepted)
        throw Exception(QStringLiteral("因为某种原因登录服务端失败"));
    m_logined = true;
    ReportLoginMessage(QStringLiteral("登录到服务端成功"));
}

// The return type is deduced, so this definition must stand above the methods that use it. `call`
// may run twice and must be repeatable, which holds for the two status queries here; sending has
// its own retry in SendBatches.
template <class Call>
auto Tdm_CSSMS::WithOneRelogin(Call &&call)
{
    // A session the server dropped shows only as a failing call: log in
    // once and ask again; a second failure is the caller's.
    try {
        return call();
    } catch (const NoAnswer &) {
        // Caught first because NoAnswer is also an Exception and would otherwise lead to a log-in.
        throw;
    } catch (const Exception &) {
        Login();
        return call();
    }
}

// An empty reply, a result reported as failed or a missing AccountStatus element leaves the last
// known status standing and emits nothing.
void Tdm_CSSMS::RefreshAccountStatus()
{
    const QString reply = WithOneRelogin([this] { return invoke(QStringLiteral("GetAccountStatus")); });
    if (reply.isEmpty())
        return;
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    QString cause;
    if (!Tvx_XMLTools::CheckResult(doc, cause))
        return;
    const QDomElement status = doc.documentElement().firstChildElement(QStringLiteral("AccountStatus"));
    if (!status.isNull())
        ReadAccountStatus(status);
}

// Used for the status query and for the status that comes with each send reply, so it may run on
// the worker.
void Tdm_CSSMS::ReadAccountStatus(const QDomElement &status)
{
    // The three required numbers are parsed before anything is stored: if one is malformed, the
    // exception leaves the previous status whole.
    const int surplus = requiredStatusInt(status, QStringLiteral("nSurplus"));
    const int maxWords = requiredStatusInt(status, QStringLiteral("nMaxWords"));
    const int state = requiredStatusInt(status, QStringLiteral("nAccountStatus"));
    bool ok = false;
    // This attribute is optional; 0 stands for not given and makes GetContentMaxWords fall back to
    // m_maxWords.
    int maxWordsOrg = status.attribute(QStringLiteral("nMaxWords_Org")).trimmed().toInt(&ok);
    if (!ok)
        maxWordsOrg = 0;
    m_surplus = surplus;
    m_maxWords = maxWords;
    m_accountState = state;
    m_maxWordsOrg = maxWordsOrg;
    {
        std::lock_guard lock(m_mutex);
        m_svrNotify = status.attribute(QStringLiteral("sSvrNotify"));
        m_svrWarning = status.attribute(QStringLiteral("sSvrWarning"));
    }
    FireAccountStatusChanged();
}

void Tdm_CSSMS::FireAccountStatusChanged()
{
    // The status display is a widget: a worker's reading reaches it queued.
    if (QThread::currentThread() == thread()) {
        emit AccountStatusChanged();
        return;
    }
    QMetaObject::invokeMethod(this, [this] { emit AccountStatusChanged(); }, Qt::QueuedConnection);
}

// The call comes before the table is emptied, so a failed request leaves the earlier rows in
// place. An empty reply does clear them.
void Tdm_CSSMS::LoadAccountDayChangeDetails()
{
    const QString reply =
        WithOneRelogin([this] { return invoke(QStringLiteral("GetAccountDayChangeDetails")); });
    m_dayChanges.open();
    m_dayChanges.emptyTable();
    if (!reply.isEmpty()) {
        const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
        const QDomElement records = doc.documentElement().firstChildElement(QStringLiteral("RecordSet"));
        if (!records.isNull())
            Tvx_XMLTools::LoadDataSetFromXml(records, m_dayChanges);
    }
    m_dayChanges.first();
}

// With a limit of 70 and a signature of 4 characters, 70 - 4 - 2 = 64 are left for the content.
// Without a signature the plain limit applies unreduced.
int Tdm_CSSMS::GetContentMaxWords() const
{
    const QString sign = TailSign();
    if (sign.isEmpty())
        return m_maxWords;
    // The service appends the signature in brackets: its length and the two
    // brackets come off the limit.
    const int limit = m_maxWordsOrg > 0 ? m_maxWordsOrg.load() : m_maxWords.load();
    return limit - int(sign.size()) - 2;
}

// Writes the numbers from index `from` to the end, one per line in GBK, and answers the file's
// path in native form. Without a configured folder the current directory is used.
QString Tdm_CSSMS::WriteFailureFile(const QStringList &numbers, int from)
{
    // Named to the second, and a name already taken gets a counter, so a
    // later failure never overwrites the numbers of an earlier one.
    const QDateTime now = m_account.Now();
    const QDir folder(m_context.FailureFolder.isEmpty() ? QDir::currentPath() : m_context.FailureFolder);
    const QString stem = kUnsentFilePrefix + now.toString(QStringLiteral("yyMMddHHmmss"));
    QByteArray bytes;
    for (int i = from; i < numbers.size(); ++i)
        bytes += GbkCodec::encode(numbers.at(i)) + "\r\n";
    // Only a send of this program makes these files, one at a time: the
    // first free name is kept. The file is written whole or not at all, so
    // the user is never sent to a file the disk cut short.
    QString file;
    // The empty name lets the first pass in, which tries the stem with ".txt" alone. If that
    // exists the next tries are "-2.txt", "-3.txt" and so on until a name is free.
    for (int n = 1; file.isEmpty() || QFileInfo::exists(file); ++n)
        file = folder.absoluteFilePath(n == 1 ? stem + QStringLiteral(".txt") : QStringLiteral("%1-%2.txt").arg(stem).arg(n));
    ReplacingFile::Replace(file, bytes);
    // Reached only when the file was written, so LastFailureFile keeps the earlier path if Replace
    // throws.
    const QString path = QDir::toNativeSeparators(file);
    std::lock_guard lock(m_mutex);
    m_lastFailureFile = path;
    return path;
}

// Sends the list in order, BatchSize numbers per call, and adds up what each reply reports in the
// job. It runs on the caller's thread or on the worker and so touches no widget itself.
void Tdm_CSSMS::SendBatches(SendJob &job)
{
    const int n = int(job.numbers.size());
    int i = 0;
    while (i < n) {
        // A send the user stopped waiting for ends after the batch in flight.
        if (job.stopped)
            break;
        const int start = i;
        // The last batch takes what is left: if BatchSize were 100, 250 numbers would go as 100,
        // 100 and 50.
        const int count = std::min(BatchSize, n - i);
        QStringList batch;
        for (int k = start; k < start + count; ++k)
            batch.append(job.numbers.at(k).trimmed());
        i += count;
        const QList<SoapArg> args{SoapArg::text(QStringLiteral("sDestSet"), batch.join(QLatin1Char(','))),
                                  SoapArg::text(QStringLiteral("sContent"), job.content),
                                  SoapArg::text(QStringLiteral("sContext"), job.params)};
        QString reply;
        // Leaves by a reply or by an exception. The same batch is tried again only after the
        // server says the session is gone, and `relogged` allows that once per send, not once per
        // batch.
        for (;;) {
            try {
                reply = invoke(QStringLiteral("SendSMS_2"), args);
                break;
            } catch (const Exception &e) {
                // A server that does not answer is not asked whether the
                // session holds: the numbers left are kept at once.
                if (!job.relogged && !dynamic_cast<const NoAnswer *>(&e) && !invokeBool(QStringLiteral("IsLogined"))) {
                    job.relogged = true;
                    Login();
                    continue;
                }
                QString file;
                try {
                    // Starts at the failing batch, not after it: had it begun at index 100,
                    // numbers 100 and on are written and the 100 before it are left out as
                    // submitted.
                    file = WriteFailureFile(job.numbers, start);
                } catch (const EFileWrite &written) {
                    // The send's own failure stays first; the numbers that
                    // could not be kept are said with it.
                    throw Exception(e.message() + QStringLiteral(" 注意：已有部分号码已提交成功，未成功提交的号码无法保存：")
                                    + written.message());
                }
                throw Exception(e.message() + QStringLiteral(" 注意：已有部分号码已提交成功，未成功提交的号码保存在“") + file +
                                QStringLiteral("”文件中。"));
            }
        }
        if (!reply.isEmpty()) {
            const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
            QString cause;
            if (!Tvx_XMLTools::CheckResult(doc, cause))
                throw Exception(cause);
            const QDomElement root = doc.documentElement();
            const QDomElement result = root.firstChildElement(QStringLiteral("SendResult"));
            // Counted before the account status is read, so a malformed status cannot lose the
            // figures of a batch already accepted.
            job.sendCount += result.attribute(QStringLiteral("SendCount")).toInt();
            job.descPoints += result.attribute(QStringLiteral("DescPoints")).toInt();
            const QDomElement status = root.firstChildElement(QStringLiteral("AccountStatus"));
            if (!status.isNull())
                ReadAccountStatus(status);
        }
        // `i` already points past the batch, so the progress shown is the count of numbers
        // submitted. A send on the calling thread has no wait dialog to update.
        if (job.onWorker && m_context.Wait)
            m_context.Wait->SetProgress(i, n);
    }
}

// Does nothing when no worker was started or it was joined before. It does not ask a running send
// to stop.
void Tdm_CSSMS::WaitForWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

// Returns normally only when the whole list went through; otherwise it throws. The two counts are
// also set when the waiting ends in a failure or a stop, and then hold what the batches answered
// so far reported.
void Tdm_CSSMS::SendSMS(const QString &params, QStringList &numbers, const QString &content, int &sendCount,
                        int &descPoints)
{
    sendCount = 0;
    descPoints = 0;
    // Trims the caller's own list and drops blank entries. Going backwards keeps the indexes still
    // to be visited valid after a removal.
    for (qsizetype k = numbers.size() - 1; k >= 0; --k) {
        const QString trimmed = numbers.at(k).trimmed();
        if (trimmed.isEmpty())
            numbers.removeAt(k);
        else
            numbers[k] = trimmed;
    }
    // One send at a time: a send the user stopped waiting for ends first.
    WaitForWorker();

    auto job = std::make_shared<SendJob>();
    job->params = params;
    const QString sign = TailSign();
    // Goes into the job's copy of the parameters; the caller's text stays as it was.
    if (!sign.isEmpty())
        Tvx_StrTools::SetParamValue(job->params, QStringLiteral("SMSTailSign"), sign);
    job->content = content;
    job->numbers = numbers;

    // Up to 9 numbers are sent right here without a dialog, and failures reach the caller as
    // thrown. From 10 on the worker takes over.
    if (job->numbers.size() < 10) {
        SendBatches(*job);
        sendCount = job->sendCount;
        descPoints = job->descPoints;
        return;
    }

    job->onWorker = true;
    ICloudTransferWait *wait = m_context.Wait;
    // The number must be in the job before the thread starts, since the worker hands it back to
    // Finish.
    if (wait)
        job->waitNo = wait->BeginWait();
    // Shared with the worker, because this call may return before the worker ends. It is read only
    // after a join, so it needs no lock.
    auto failure = std::make_shared<std::optional<QString>>();
    // The job and the failure text are captured as shared pointers to outlive this call, while
    // `this` and `wait` are plain pointers that must stay valid until the worker is joined.
    // Exceptions are turned into text here, as one leaving the thread function would end the
    // program.
    m_worker = std::jthread([this, job, wait, failure] {
        bool ok = true;
        QString text;
        try {
            SendBatches(*job);
        } catch (const Exception &e) {
            ok = false;
            text = e.message();
        } catch (const std::exception &e) {
            ok = false;
            text = QString::fromLocal8Bit(e.what());
        }
        SoapTransport::releaseForCurrentThread();
        if (!ok)
            *failure = text;
        if (wait)
            wait->Finish(ok, text, job->waitNo);
    });

    // Without a dialog the worker is simply joined, so the caller blocks until the send ends and
    // gets its failure rethrown as an Exception.
    if (!wait) {
        WaitForWorker();
        sendCount = job->sendCount;
        descPoints = job->descPoints;
        if (failure->has_value())
            throw Exception(**failure);
        return;
    }
    QString errorText;
    const int outcome = wait->ShowWait(QStringLiteral("向服务端提交短信"), errorText, 3, 0, true);
    sendCount = job->sendCount;
    descPoints = job->descPoints;
    // 2 is taken as a failed send with its text in errorText and 3 as a stop by the user; other
    // outcomes return as success.
    if (outcome == 2)
        throw Exception(errorText);
    if (outcome == 3) {
        // Only asks: the worker sees the flag before its next batch, so the batch in flight may
        // still be submitted after this call has thrown.
        job->stopped = true;
        throw Exception(QStringLiteral("调用被手工中断"));
    }
}

// Works on a copy of the list, so the caller's numbers are not trimmed or thinned out.
// chargedPoints is set only when the send returns normally, while sentCount is passed through and
// updated either way.
void Tdm_CSSMS::SendSMS(const QString &categoryParam, const QStringList &mobiles, double &chargedPoints,
                        int &sentCount, const QString &content)
{
    QStringList numbers = mobiles;
    int points = 0;
    SendSMS(categoryParam, numbers, content, sentCount, points);
    chargedPoints = points;
}

} // namespace quellix
