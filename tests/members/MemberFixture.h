#pragma once

#include "tests/remote/CallFixture.h"
#include "tests/testmain/UpgradedDatabase.h"

#include "core/sys/DbConnection.h"
#include "members/CardPasswordGuard.h"
#include "members/TDM_Member.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace quellix::test {

// The session and the screens of the member data layer as a test keeps
// them: shop 12, the operator "店长", numbering rules of 4 (card types 2),
// the shared card password and the user's rights held by the module.
struct MemberModule;
struct MemberSession : IMemberSession, IMemberProgress
{
    explicit MemberSession(MemberModule &module) : m(module) {}
    MemberModule &m;

    int ShopID() override { return 12; }
    QString UserName() override { return QStringLiteral("店长"); }
    QDateTime Now() override;
    int CodeLength(const QString &kind) override { return kind == QStringLiteral("会员卡类型编码") ? 2 : 4; }
    QString RunParam(const QString &name) override;
    void SetRunParam(const QString &name, const QString &value) override;
    bool HasRight(const QString &right) override;
    void Log(const QString &text) override;
    void WaitShow(const QString &text) override;
    void WaitText(const QString &text) override;
    void WaitClose() override;
    void ShowMessage(const QString &text, const QString &caption) override;
};

// The member data layer of shop 12 over a started remote module and its
// stand-in server, with a pinned business clock, the operator "店长", and
// the wait texts and messages it shows kept in order.
struct MemberModule : CallModule
{
    QDateTime clock{QDate(2026, 12, 14), QTime(10, 15)};
    QString commonPassword;
    QStringList rights; // the logged-in user's
    QStringList logged;
    QStringList waits;
    QStringList messages;
    MemberSession session{*this};
    // The wrong card passwords, counted in a shop database of their own
    // (made by the joined upgrade script), and what the guard logged.
    QTemporaryDir guardHome;
    std::unique_ptr<DbConnection> guardDb;
    std::unique_ptr<CardPasswordGuard> guard;
    QStringList guardLog;
    std::unique_ptr<TDM_Member> dm;

    explicit MemberModule(bool start = true) : CallModule(start)
    {
        static TemplateDatabase shop;
        EXPECT_TRUE(shop.failure().isEmpty()) << shop.failure().toStdString();
        EXPECT_TRUE(shop.copyTo(guardFile()));
        openGuard();
        dm = std::make_unique<TDM_Member>(*svr, session, session, *guard);
    }
    ~MemberModule()
    {
        dm.reset();
        guard.reset();
        guardDb.reset();
    }

    // Lets the wait a wrong card password earned pass on the business clock.
    void passPasswordWait() { clock = clock.addMSecs(CardPasswordGuard::MaxDelayMs); }

    QString guardFile() const { return guardHome.path() + QStringLiteral("/shop.db"); }
    // The program started again: a new connection and guard over the same
    // database file, nothing carried over in memory.
    void openGuard()
    {
        static int runs = 0;
        auto db = std::make_unique<DbConnection>(DbSettings{guardFile()}, QStringLiteral("guard%1").arg(++runs));
        db->open();
        auto next = std::make_unique<CardPasswordGuard>(
            *db, [this] { return clock; }, [this](const QString &text) { guardLog << text; });
        if (dm)
            dm->SetPasswordGuard(*next);
        guard = std::move(next);
        guardDb = std::move(db);
    }

    // The last value the server received for an argument of an operation.
    QString sentArg(const QString &operation, const QString &arg) const
    {
        const auto requests = main->received(operation);
        return requests.isEmpty() ? QString() : requests.last().arg(arg);
    }
};

inline QDateTime MemberSession::Now() { return m.clock; }
inline QString MemberSession::RunParam(const QString &name)
{
    return name == QLatin1String("CardCommonPassword") ? m.commonPassword : QString();
}
inline void MemberSession::SetRunParam(const QString &name, const QString &value)
{
    if (name == QLatin1String("CardCommonPassword"))
        m.commonPassword = value;
}
inline bool MemberSession::HasRight(const QString &right) { return m.rights.contains(right); }
inline void MemberSession::Log(const QString &text) { m.logged << text; }
inline void MemberSession::WaitShow(const QString &t) { m.waits << QStringLiteral("show:") + t; }
inline void MemberSession::WaitText(const QString &t) { m.waits << t; }
inline void MemberSession::WaitClose() { m.waits << QStringLiteral("close"); }
inline void MemberSession::ShowMessage(const QString &t, const QString &caption)
{
    m.messages << caption + QLatin1Char(':') + t;
}

// Sets fields of the current row of a table in edit or insert state.
inline void setFields(MemTable &t, const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &v : values)
        t.setValue(v.first, v.second);
}

} // namespace quellix::test
