#include "GuessLimiter.h"

#include "ServerNames.h"

#include "ServerStore.h"
#include "SoapFaultError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace quellix {

namespace {

// Milliseconds kept: a wait of one second must not be cut short by the
// second the failure fell in. Rows written before carry whole seconds.
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kWholeSeconds = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime timeOf(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, kTime);
    return t.isValid() ? t : QDateTime::fromString(text, kWholeSeconds);
}

// A count's write that must stand before the answer is given: a try the
// store could not count is refused, not let through uncounted.
bool mustExec(QSqlQuery &q)
{
    if (!q.exec())
        throw SoapFaultError(q.lastError().text());
    return true;
}

void ensureTable(const QSqlDatabase &db)
{
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrGuessCounts (intKind INTEGER, vhrKey TEXT COLLATE NOCASE,"
                                      " intFailures INTEGER DEFAULT 0, dtmLastFailure TEXT, PRIMARY KEY (intKind, vhrKey))"));
}

struct Count
{
    int failures = 0;
    QDateTime last;
};

// `key` is the count's made key (GuessLimiter::nameKey, made before the
// store's lock is taken).
Count countOf(const QSqlDatabase &db, GuessLimiter::Kind kind, const QString &key)
{
    ensureTable(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT intFailures, dtmLastFailure FROM SvrGuessCounts WHERE intKind=? AND vhrKey=?"));
    q.addBindValue(int(kind));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toInt(), timeOf(q.value(1).toString())};
}

// A test's pinned clock, as milliseconds since the epoch (0: the clock).
std::atomic<qint64> g_pinnedMSecs{0};

thread_local int t_counting = 0;
thread_local QList<GuessLimiter::Comparison> t_comparisons;

std::mutex g_secretDeclarationsLock;
QHash<QString, QList<GuessLimiter::Kind>> &secretDeclarations()
{
    static QHash<QString, QList<GuessLimiter::Kind>> all;
    return all;
}
QString secretDeclarationKey(const QString &service, const QString &operation)
{
    return service.toLower() + QLatin1Char('/') + operation.toLower();
}

// The try was counted before it was compared; the stamp only moves the
// start of its wait to when the answer came. One the disk refuses leaves
// the wait as the count began it, so the answer stays.
void stampFailure(const QSqlDatabase &db, GuessLimiter::Kind kind, const QString &key)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE SvrGuessCounts SET dtmLastFailure=? WHERE intKind=? AND vhrKey=?"));
    q.addBindValue(GuessLimiter::now().toString(kTime));
    q.addBindValue(int(kind));
    q.addBindValue(key);
    q.exec();
}

} // namespace

QString GuessLimiter::nameKey(const QString &sent)
{
    return ServerNames::keyForm(sent);
}

QString GuessLimiter::serialKey(const QString &sent)
{
    // A serial is written in capitals; its form is the one form of the
    // name, so two spellings of one serial are one serial.
    QString kept = ServerNames::canonical(sent);
    kept.removeIf([](QChar c) { return c.isSpace(); });
    // The store's keys are made of a serial and what it keeps, told apart
    // by '.' (and its counts by '|'): a serial holding either is none, so
    // no serial's key is ever another record's.
    if (kept.contains(QLatin1Char('.')) || kept.contains(QLatin1Char('|')))
        return QString();
    return kept.toUpper();
}

QDateTime GuessLimiter::now()
{
    const qint64 pinned = g_pinnedMSecs.load();
    return pinned ? QDateTime::fromMSecsSinceEpoch(pinned) : QDateTime::currentDateTime();
}

void GuessLimiter::pinClock(const QDateTime &at)
{
    g_pinnedMSecs = at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

GuessLimiter::Declaration::Declaration(const char *service, const char *operation, std::initializer_list<Kind> kinds)
{
    std::lock_guard lock(g_secretDeclarationsLock);
    secretDeclarations()[secretDeclarationKey(QString::fromLatin1(service), QString::fromLatin1(operation))] = QList<Kind>(kinds);
}

QList<GuessLimiter::Kind> GuessLimiter::declaredSecrets(const QString &service, const QString &operation)
{
    std::lock_guard lock(g_secretDeclarationsLock);
    return secretDeclarations().value(secretDeclarationKey(service, operation));
}

void GuessLimiter::noteCompared(Kind kind)
{
    t_comparisons.append({kind, t_counting > 0});
}

QList<GuessLimiter::Comparison> GuessLimiter::takeComparisons()
{
    return std::exchange(t_comparisons, {});
}

GuessLimiter::Outcome GuessLimiter::check(ServerStore &store, const QList<Counter> &counters,
                                          const std::function<bool()> &compare, bool slowCompare)
{
    struct Counting
    {
        Counting() : from(t_comparisons.size()) { ++t_counting; }
        ~Counting() { --t_counting; }
        // The comparisons made in this step were of a right secret.
        void wasRight() const
        {
            for (qsizetype i = from; i < t_comparisons.size(); ++i)
                t_comparisons[i].right = true;
        }
        qsizetype from;
    };
    // Every key is made before the store's lock is taken: nothing is
    // normalised while another chain waits for it.
    QList<Counter> made = counters;
    for (Counter &c : made)
        c.key = nameKey(c.key);
    const auto judge = [&](bool right) {
        for (const Counter &c : made) {
            if (right)
                succeededKeyed(store, c.kind, c.key);
            else if (slowCompare)
                store.withDatabase([&](const QSqlDatabase &db) {
                    stampFailure(db, c.kind, c.key);
                    return 0;
                });
        }
        return Outcome{right ? Verdict::Right : Verdict::Wrong, QString()};
    };
    // Judged and counted before the secret is looked at: a try that is let
    // through has already taken its place in the count.
    const auto countTry = [&] {
        for (const Counter &c : made)
            if (!c.waitApplies && !c.lockApplies)
                continue;
            else if (const QString why = refusalKeyed(store, c.kind, c.key, c.lockApplies); !why.isEmpty())
                return why;
        for (const Counter &c : made)
            failedKeyed(store, c.kind, c.key);
        return QString();
    };
    if (!slowCompare) {
        // A quick comparison is made in the same step as its count.
        return store.withDatabase([&](const QSqlDatabase &) {
            if (const QString why = countTry(); !why.isEmpty())
                return Outcome{Verdict::Refused, why};
            Counting counting;
            const bool right = compare();
            if (right)
                counting.wasRight();
            return judge(right);
        });
    }
    if (const QString why = store.withDatabase([&](const QSqlDatabase &) { return countTry(); }); !why.isEmpty())
        return {Verdict::Refused, why};
    bool right = false;
    {
        Counting counting;
        right = compare();
        if (right)
            counting.wasRight();
    }
    return judge(right);
}

int GuessLimiter::delaySec(int failures)
{
    if (failures < FreeTries)
        return 0;
    return std::min(MaxDelaySec, 1 << std::min(failures - FreeTries, 16));
}

int GuessLimiter::delaySec(Kind kind, int failures)
{
    const int wait = delaySec(failures);
    return kind == Kind::WebAccount ? std::min(wait, StrangersMaxDelaySec) : wait;
}

QString GuessLimiter::refusal(ServerStore &store, Kind kind, const QString &sentKey, bool lockApplies)
{
    return refusalKeyed(store, kind, nameKey(sentKey), lockApplies);
}

QString GuessLimiter::refusalKeyed(ServerStore &store, Kind kind, const QString &key, bool lockApplies)
{
    const Count c = store.withDatabase([&](const QSqlDatabase &db) { return countOf(db, kind, key); });
    if (c.failures >= LockAfter && lockApplies) {
        switch (kind) {
        case Kind::CardPassword:
            return QStringLiteral("该卡密码错误次数过多，已被锁定，请由本店重设密码后再用");
        case Kind::CardSafeKey:
            return QStringLiteral("该卡安全码错误次数过多，已被锁定，请由本店重设安全码后再用");
        case Kind::ProtectPassword:
            return QStringLiteral("在线保护密码错误次数过多，已被锁定，请在登录了连锁服务端的本机上输入正确的密码解锁");
        case Kind::WebAccount:
        case Kind::WebAccountCaller:
        case Kind::WebAccountShop:
        case Kind::ProtectTextAsk:
        case Kind::ShopKey:
        case Kind::SmsKey:
            break;
        }
        return QStringLiteral("该账户登录失败次数过多，已被锁定，请联系服务端管理员解锁");
    }
    const int wait = delaySec(kind, c.failures);
    if (wait > 0 && c.last.isValid() && now() < c.last.addSecs(wait))
        return QStringLiteral("密码错误次数过多，请%1秒后再试").arg(wait);
    return QString();
}

void GuessLimiter::failed(ServerStore &store, Kind kind, const QString &sentKey)
{
    failedKeyed(store, kind, nameKey(sentKey));
}

void GuessLimiter::failedKeyed(ServerStore &store, Kind kind, const QString &key)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO SvrGuessCounts (intKind, vhrKey, intFailures, dtmLastFailure) VALUES (?, ?, 1, ?)"
                                 " ON CONFLICT (intKind, vhrKey) DO UPDATE SET intFailures=intFailures+1,"
                                 " dtmLastFailure=excluded.dtmLastFailure"));
        q.addBindValue(int(kind));
        q.addBindValue(key);
        q.addBindValue(now().toString(kTime));
        mustExec(q);
        // Any stranger may name any serial, so the counts of serials that
        // keep no password (or no phone or mailbox to text) are kept to
        // MaxUnkeptSerialCounts, the oldest going first: what tries leave on
        // disk is bounded in number (and, by the serial's bound, in size);
        // a kept serial's count stays.
        if (kind == Kind::ProtectPassword || kind == Kind::ProtectTextAsk) {
            // The secret a count guards: "<serial>" its password,
            // "<serial>|Phone" the phone bound to it.
            const QString guarded = kind == Kind::ProtectPassword ? QStringLiteral("g.vhrKey || '.Password'")
                                                                  : QStringLiteral("replace(g.vhrKey, '|', '.')");
            q.prepare(QStringLiteral(
                "DELETE FROM SvrGuessCounts WHERE intKind=? AND vhrKey IN (SELECT g.vhrKey FROM SvrGuessCounts g"
                " WHERE g.intKind=? AND NOT EXISTS (SELECT 1 FROM ServerValues v WHERE v.vhrKey='ClientAccess.Protect.'"
                " || %1 AND trim(v.vhrValue)<>'') ORDER BY g.dtmLastFailure"
                " LIMIT max(0, (SELECT count(*) FROM SvrGuessCounts WHERE intKind=?) - ?))").arg(guarded));
            q.addBindValue(int(kind));
            q.addBindValue(int(kind));
            q.addBindValue(int(kind));
            q.addBindValue(MaxUnkeptSerialCounts);
            mustExec(q);
        }
        return true;
    });
}

void GuessLimiter::succeeded(ServerStore &store, Kind kind, const QString &sentKey)
{
    succeededKeyed(store, kind, nameKey(sentKey));
}

void GuessLimiter::succeededKeyed(ServerStore &store, Kind kind, const QString &key)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM SvrGuessCounts WHERE intKind=? AND vhrKey=?"));
        q.addBindValue(int(kind));
        q.addBindValue(key);
        return mustExec(q);
    });
}

void GuessLimiter::lift(ServerStore &store, Kind kind, const QString &sentKey)
{
    const QString key = nameKey(sentKey);
    succeeded(store, kind, key);
    if (kind != Kind::WebAccount)
        return;
    store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        // The callers and shops of the account are counted under keys that
        // begin with it.
        q.prepare(QStringLiteral("DELETE FROM SvrGuessCounts WHERE intKind IN (?, ?)"
                                 " AND substr(vhrKey, 1, length(?) + 1)=? || '|' COLLATE NOCASE"));
        q.addBindValue(int(Kind::WebAccountCaller));
        q.addBindValue(int(Kind::WebAccountShop));
        q.addBindValue(key);
        q.addBindValue(key);
        return mustExec(q);
    });
}

QString GuessLimiter::shopKey(const QString &account, const QString &loginCookie)
{
    return nameKey(account) + QLatin1Char('|')
        + QString::fromLatin1(QCryptographicHash::hash(loginCookie.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void GuessLimiter::rememberShop(ServerStore &store, const QString &account, const QString &loginCookie,
                                const QString &previousCookie)
{
    if (loginCookie.isEmpty())
        return;
    const QString key = shopKey(account, loginCookie).toLower();
    const QString previousKey = previousCookie.isEmpty() ? QString() : shopKey(account, previousCookie).toLower();
    store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrKnownShopLogins (intID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " vhrKey TEXT UNIQUE, vhrAccount TEXT COLLATE NOCASE)"));
        if (!previousKey.isEmpty()) {
            q.prepare(QStringLiteral("DELETE FROM SvrKnownShopLogins WHERE vhrKey=?"));
            q.addBindValue(previousKey);
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO SvrKnownShopLogins (vhrKey, vhrAccount) VALUES (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(account);
        q.exec();
        q.prepare(QStringLiteral("DELETE FROM SvrKnownShopLogins WHERE vhrAccount=? AND intID NOT IN"
                                 " (SELECT intID FROM SvrKnownShopLogins WHERE vhrAccount=? ORDER BY intID DESC LIMIT ?)"));
        q.addBindValue(account);
        q.addBindValue(account);
        q.addBindValue(KeptShopCookies);
        return q.exec();
    });
}

bool GuessLimiter::knownShop(ServerStore &store, const QString &account, const QString &loginCookie)
{
    return !loginCookie.isEmpty() && knownShopKey(store, shopKey(account, loginCookie));
}

bool GuessLimiter::knownShopKey(ServerStore &store, const QString &shopKey)
{
    if (shopKey.isEmpty())
        return false;
    const QString key = shopKey.toLower();
    return store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM SvrKnownShopLogins WHERE vhrKey=?"));
        q.addBindValue(key);
        return q.exec() && q.next();
    });
}

QString GuessLimiter::strangersWaitText(ServerStore &store, const QString &account, const QString &peer)
{
    const QString name = nameKey(account);
    const QString callerKey = nameKey(name + QLatin1Char('|') + peer);
    return store.withDatabase([&](const QSqlDatabase &db) {
        const Count c = countOf(db, Kind::WebAccount, name);
        const QDateTime at = now();
        const qint64 leftMs = c.last.isValid() ? at.msecsTo(c.last.addSecs(delaySec(Kind::WebAccount, c.failures))) : 0;
        // Rounded up: a caller told one second with 1.2 left would come back too early.
        const qint64 told = std::max<qint64>(1, (leftMs + 999) / 1000);
        if (countOf(db, Kind::WebAccountCaller, callerKey).failures == 0) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrLoginTickets (vhrKey TEXT PRIMARY KEY COLLATE NOCASE,"
                                  " dtmFrom TEXT, dtmUntil TEXT)"));
            q.prepare(QStringLiteral("DELETE FROM SvrLoginTickets WHERE dtmUntil<?"));
            q.addBindValue(at.toString(kTime));
            q.exec();
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO SvrLoginTickets (vhrKey, dtmFrom, dtmUntil) VALUES (?, ?, ?)"));
            q.addBindValue(name + QLatin1Char('|') + peer);
            q.addBindValue(at.addSecs(told).toString(kTime));
            q.addBindValue(at.addSecs(told + TicketSec).toString(kTime));
            q.exec();
        }
        return QStringLiteral("该账户近来从其他地址登录失败次数过多，本机尚未在此登录过，请%1秒后再试").arg(told);
    });
}

bool GuessLimiter::takeStrangersWaitTicket(ServerStore &store, const QString &account, const QString &peer)
{
    const QString key = nameKey(account) + QLatin1Char('|') + peer;
    return store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        // Made here too, so every log-in does the same work whether or not
        // a ticket was ever given.
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrLoginTickets (vhrKey TEXT PRIMARY KEY COLLATE NOCASE,"
                              " dtmFrom TEXT, dtmUntil TEXT)"));
        const QString at = now().toString(kTime);
        q.prepare(QStringLiteral("DELETE FROM SvrLoginTickets WHERE vhrKey=? AND dtmFrom<=? AND dtmUntil>=?"));
        q.addBindValue(key);
        q.addBindValue(at);
        q.addBindValue(at);
        return q.exec() && q.numRowsAffected() > 0;
    });
}

void GuessLimiter::forgetOldNames(ServerStore &store)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM SvrGuessCounts WHERE intKind IN (?, ?) AND intFailures<? AND dtmLastFailure<?"));
        q.addBindValue(int(Kind::WebAccountCaller));
        q.addBindValue(int(Kind::WebAccount));
        q.addBindValue(LockAfter);
        q.addBindValue(now().addDays(-NameCountDays).toString(kTime));
        return q.exec();
    });
}

QString GuessLimiter::namesRefusal(ServerStore &store, const QString &name, const QString &peer)
{
    const QString key = nameKey(name) + QLatin1Char('|') + peer;
    const QString suffix = QLatin1Char('|') + peer;
    return store.withDatabase([&](const QSqlDatabase &db) {
        ensureTable(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*), sum(vhrKey=?), min(dtmLastFailure) FROM SvrGuessCounts"
                                 " WHERE intKind=? AND substr(vhrKey, -length(?))=?"));
        q.addBindValue(key);
        q.addBindValue(int(Kind::WebAccountCaller));
        q.addBindValue(suffix);
        q.addBindValue(suffix);
        if (!q.exec() || !q.next() || q.value(0).toInt() < NamesPerAddress || q.value(1).toInt() > 0)
            return QString();
        const QDateTime free = timeOf(q.value(2).toString()).addDays(NameCountDays);
        const qint64 seconds = std::max<qint64>(1, now().secsTo(free) + 1);
        return QStringLiteral("本机登录失败的账户过多，请%1秒后再试").arg(seconds);
    });
}

int GuessLimiter::failures(ServerStore &store, Kind kind, const QString &sentKey)
{
    const QString key = nameKey(sentKey);
    return store.withDatabase([&](const QSqlDatabase &db) { return countOf(db, kind, key).failures; });
}

} // namespace quellix
