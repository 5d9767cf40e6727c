/*
 * Hashes passwords with libsodium and checks typed ones against the stored string. Make and
 * Matches run ensureSodium first, since the library must be initialised before use. The string
 * carries its own salt and cost, so Matches needs no other setting.
 */
#include "PasswordHash.h"

#include "Exceptions.h"

#include <sodium.h>

#include <atomic>
#include <mutex>

namespace quellix {

namespace {

void ensureSodium()
{
    static std::once_flag once;
    // If this throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Exception(QStringLiteral("密码组件初始化失败"));
    });
}

std::atomic<bool> g_cheap{false};

} // namespace

void PasswordHash::UseCheapCostForTests() { g_cheap = true; }

// The salt is random, so the same text gives a different string each time; compare with Matches,
// not by equality.
QString PasswordHash::Make(const QString &text)
{
    if (text.isEmpty())
        return {};
    ensureSodium();
    const QByteArray bytes = text.toUtf8();
    const bool cheap = g_cheap;
    const unsigned long long ops = cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t memory = cheap ? std::size_t(crypto_pwhash_MEMLIMIT_MIN) : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), ops, memory) != 0)
        throw Exception(QStringLiteral("密码加密失败：内存不足"));
    return QString::fromLatin1(out);
}

bool PasswordHash::IsHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordHash::Matches(const QString &hash, const QString &text)
{
    if (!IsHash(hash) || text.isEmpty())
        return false;
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = text.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        == 0;
}

} // namespace quellix
