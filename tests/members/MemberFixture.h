#pragma once

#include "tests/remote/CallFixture.h"

#include "members/TDM_Member.h"

#include <QStringList>

#include <memory>

namespace quellix::test {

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
    std::unique_ptr<TDM_Member> dm;

    explicit MemberModule(bool start = true) : CallModule(start)
    {
        TDM_Member::Context c;
        c.ShopID = [] { return 12; };
        c.UserName = [] { return QStringLiteral("店长"); };
        c.Now = [this] { return clock; };
        c.CodeLength = [](const QString &kind) { return kind == QStringLiteral("会员卡类型编码") ? 2 : 4; };
        c.RunParam = [this](const QString &name) {
            return name == QLatin1String("CardCommonPassword") ? commonPassword : QString();
        };
        c.HasRight = [this](const QString &right) { return rights.contains(right); };
        c.Log = [this](const QString &text) { logged << text; };
        dm = std::make_unique<TDM_Member>(*svr, std::move(c));
        dm->OnWaitShow = [this](const QString &t) { waits << QStringLiteral("show:") + t; };
        dm->OnWaitText = [this](const QString &t) { waits << t; };
        dm->OnWaitClose = [this] { waits << QStringLiteral("close"); };
        dm->OnShowMessage = [this](const QString &t, const QString &caption) { messages << caption + QLatin1Char(':') + t; };
    }
    ~MemberModule() { dm.reset(); }

    // The last value the server received for an argument of an operation.
    QString sentArg(const QString &operation, const QString &arg) const
    {
        const auto requests = main->received(operation);
        return requests.isEmpty() ? QString() : requests.last().arg(arg);
    }
};

// Sets fields of the current row of a table in edit or insert state.
inline void setFields(MemTable &t, const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &v : values)
        t.setValue(v.first, v.second);
}

} // namespace quellix::test
