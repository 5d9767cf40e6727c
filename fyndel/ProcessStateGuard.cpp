/*
 * Records the C locale and the environment on construction and undoes later changes to them on
 * destruction, touching just the variables whose value differs.
 */
#include "ProcessStateGuard.h"

#include <QHash>

#include <clocale>
#include <cstdlib>
#include <unistd.h>

namespace quellix::fyndel {
namespace {

QHash<QByteArray, QByteArray> byName(const QList<QByteArray> &entries)
{
    QHash<QByteArray, QByteArray> names;
    for (const QByteArray &entry : entries) {
        const qsizetype eq = entry.indexOf('=');
        // An entry with no name before '=' is left out. The first '=' divides, so "A=b=c" gives A
        // the value "b=c".
        if (eq > 0)
            names.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return names;
}

} // namespace

ProcessStateGuard::ProcessStateGuard()
    : m_environment(environment())
{
    // A null second argument only queries. The text is copied because a later setlocale() may
    // overwrite it.
    if (const char *locale = std::setlocale(LC_ALL, nullptr))
        m_locale = locale;
}

ProcessStateGuard::~ProcessStateGuard()
{
    if (!m_locale.isEmpty())
        std::setlocale(LC_ALL, m_locale.constData());

    const QHash<QByteArray, QByteArray> before = byName(m_environment);
    // Both hashes hold copies, so the loops below can change environ while walking them.
    const QHash<QByteArray, QByteArray> now = byName(environment());
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!before.contains(it.key()))
            ::unsetenv(it.key().constData());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        auto current = now.constFind(it.key());
        if (current == now.cend() || *current != it.value())
            ::setenv(it.key().constData(), it.value().constData(), 1);
    }
}

QList<QByteArray> ProcessStateGuard::environment()
{
    QList<QByteArray> entries;
    for (char **entry = environ; entry && *entry; ++entry)
        entries << QByteArray(*entry);
    return entries;
}

} // namespace quellix::fyndel
