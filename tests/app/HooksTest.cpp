// The record of live hooks the wiring check reads, and the headers' side of
// it: every callback slot named On... that a class declares is a Hook, so
// no slot escapes the check by being a plain std::function.
#include "core/tools/Hook.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {
namespace {

struct Owner
{
    Hook<void()> OnWired{"Owner::OnWired"};
    Hook<int(int)> OnHeard{"Owner::OnHeard", HookUse::Listener};
    Hook<void()> OnOffered{"Owner::OnOffered", HookUse::Optional};
};

bool isLive(const QString &name)
{
    for (const LiveHook &h : HookRegistry::Live())
        if (h.name == name)
            return true;
    return false;
}

TEST(HookRegistry, NamesTheEmptyWiredHooksOfLiveObjectsOnly)
{
    auto owner = std::make_unique<Owner>();
    EXPECT_TRUE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnWired")));
    // An empty listener slot is the resting state of an event nobody owns.
    EXPECT_FALSE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnHeard")));
    EXPECT_TRUE(isLive(QStringLiteral("Owner::OnHeard")));
    // So is an optional command the window does not offer.
    EXPECT_FALSE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnOffered")));

    owner->OnWired = [] {};
    EXPECT_FALSE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnWired")));
    // A copy is a hook of its own, recorded while it lives.
    Owner copy = *owner;
    copy.OnWired = nullptr;
    EXPECT_TRUE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnWired")));
    owner->OnWired = nullptr;
    copy.OnWired = [] {};
    EXPECT_TRUE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnWired")));
    owner.reset();
    EXPECT_FALSE(HookRegistry::Unset().contains(QStringLiteral("Owner::OnWired")));
    EXPECT_TRUE(isLive(QStringLiteral("Owner::OnWired")));
}

TEST(HookRegistry, AHookIsAFunctionInEveryUse)
{
    Owner owner;
    owner.OnHeard = [](int x) { return x * 2; };
    std::function<int(int)> handed = owner.OnHeard;
    EXPECT_EQ(handed(21), 42);
    EXPECT_EQ(owner.OnHeard(4), 8);
    EXPECT_TRUE(static_cast<bool>(owner.OnHeard));
    owner.OnHeard = nullptr;
    EXPECT_FALSE(static_cast<bool>(owner.OnHeard));
    // Kept aside and put back, as an event owner does: empty stays empty.
    std::function<int(int)> kept = std::move(owner.OnHeard.function());
    EXPECT_FALSE(static_cast<bool>(kept));
    owner.OnHeard = [](int x) { return x + 1; };
    kept = std::move(owner.OnHeard.function());
    owner.OnHeard = std::move(kept);
    EXPECT_EQ(owner.OnHeard(1), 2);
}

// The callback members named On... that the program's headers declare,
// with where they stand, read from the sources as they are.
struct Declared
{
    QString where;
    QString declaration;
};

QList<Declared> plainOnMembers(const QString &root)
{
    // A member: a std::function type, a name starting with On and a capital.
    static const QRegularExpression member(QStringLiteral(R"(^\s*(static\s+(inline\s+)?)?std::function<.*>\s+On[A-Z]\w*\s*[;{=])"));
    QList<Declared> found;
    const QStringList skipped{QStringLiteral("build"), QStringLiteral("tests"), QStringLiteral("bench"),
                              QStringLiteral("server"), QStringLiteral(".git")};
    QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (skipped.contains(relative.section(QLatin1Char('/'), 0, 0)) || relative.startsWith(QLatin1String("build")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int line = 0;
        for (const QString &text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++line;
            const QRegularExpressionMatch m = member.match(text);
            // A static slot belongs to no window; the check looks at objects.
            if (m.hasMatch() && m.captured(1).isEmpty())
                found.append({QStringLiteral("%1:%2").arg(relative).arg(line), text.trimmed()});
        }
    }
    return found;
}

TEST(HookDeclarations, EveryCallbackMemberNamedOnIsAHook)
{
    const QString root = QStringLiteral(QUELLIX_SOURCE_ROOT);
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/payment/ui/Tfrm_BillMultiPay.h")));
    for (const Declared &d : plainOnMembers(root))
        ADD_FAILURE() << d.where.toStdString() << ": " << d.declaration.toStdString()
                      << " is a plain std::function; declare it as a Hook so the wiring check sees it";
}

} // namespace
} // namespace quellix::test
