/*
 * Checks how stored card secrets are matched and how typed mobile numbers are split. A stored
 * secret may be an Argon2id hash, a salted SHA-256 hash or plain text; Matches accepts all three,
 * and NeedsRehash tells the caller which ones to make anew with Make. The number tests are
 * independent of this and compare Split with IsSingle on the same text.
 */
#include "core/tools/CardSecretHash.h"
#include "core/tools/MobileNumberText.h"
#include "core/tools/PasswordHash.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// The fast salted form card secrets were kept in before.
QString oldFastHash(const QString &salt, const QString &secret)
{
    // Salt, colon and secret must be hashed in this order, and the salt repeated in the result, or
    // the stored form would no longer match.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt.toLatin1());
    hash.addData(QByteArrayView(":"));
    hash.addData(secret.toUtf8());
    return QStringLiteral("s1$") + salt + QLatin1Char('$') + QString::fromLatin1(hash.result().toHex());
}

} // namespace

TEST(CardSecretHash, NewSecretsTakeTheSlowFormAndOldOnesStillMatchUntilRemade)
{
    const QString made = CardSecretHash::Make(QStringLiteral("470351"));
    EXPECT_TRUE(made.startsWith(QStringLiteral("$argon2id$"))) << made.toStdString();
    EXPECT_NE(made, CardSecretHash::Make(QStringLiteral("470351"))); // salted
    // An empty secret is stored as an empty string, not as a hash; the NoneSet rows below rely on
    // this.
    EXPECT_TRUE(CardSecretHash::Make(QString()).isEmpty());
    const QString fast = oldFastHash(QStringLiteral("a1b2"), QStringLiteral("470351"));
    // needsRehash depends on the stored value alone, so it stays true in rows where the typed
    // secret is wrong; a caller should check the match before remaking. SlowHashTyped makes sure a
    // stored hash is not compared as plain text, which would let the hash itself serve as the
    // secret.
    const struct
    {
        const char *name;
        QString stored, typed;
        bool matches, needsRehash;
    } cases[] = {
        {"Slow", made, QStringLiteral("470351"), true, false},
        {"SlowWrong", made, QStringLiteral("470352"), false, false},
        {"SlowEmptyTyped", made, QString(), false, false},
        {"SlowHashTyped", made, made, false, false},
        {"Fast", fast, QStringLiteral("470351"), true, true},
        {"FastWrong", fast, QStringLiteral("470350"), false, true},
        {"Plain", QStringLiteral("470351"), QStringLiteral("470351"), true, true},
        {"PlainCase", QStringLiteral("Pw"), QStringLiteral("pw"), false, true},
        {"NoneSet", QString(), QString(), true, false},
        {"NoneSetTyped", QString(), QStringLiteral("1"), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CardSecretHash::Matches(c.stored, c.typed), c.matches) << c.name;
        EXPECT_EQ(CardSecretHash::NeedsRehash(c.stored), c.needsRehash) << c.name;
    }
    EXPECT_TRUE(CardSecretHash::IsHash(made));
    EXPECT_TRUE(CardSecretHash::IsHash(fast));
    EXPECT_FALSE(CardSecretHash::IsHash(QStringLiteral("470351")));
    // The slow form is shared with PasswordHash, so a change of format in one class must be made
    // in both.
    EXPECT_TRUE(PasswordHash::Matches(made, QStringLiteral("470351")));
}

TEST(MobileNumberText, SplitsAtCommasAndSemicolonsButNotAtSpaces)
{
    // Full-width commas and semicolons and the Chinese enumeration comma also separate. Pieces are
    // trimmed and empty ones dropped, so ",,1,, ," leaves just "1", while spaces inside a number
    // stay.
    const struct
    {
        QString typed;
        QStringList numbers;
    } cases[] = {
        {QStringLiteral("13800000001"), {QStringLiteral("13800000001")}},
        {QStringLiteral(" 138 0000 0001 "), {QStringLiteral("138 0000 0001")}},
        {QStringLiteral("1,2"), {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("1，2；3;4、5"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}},
        {QStringLiteral(",,1,, ,"), {QStringLiteral("1")}},
        {QString(), {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MobileNumberText::Split(c.typed), c.numbers) << c.typed.toStdString();
        // Empty text counts as single, since it holds no numbers at all.
        EXPECT_EQ(MobileNumberText::IsSingle(c.typed), c.numbers.size() <= 1) << c.typed.toStdString();
    }
}
