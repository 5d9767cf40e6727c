/*
 * Holds the limits declared for each operation and verb in one mutex-guarded table, and measures a
 * verb's parameter string against them. declare fills the table under a lower-cased
 * "service/operation" key, and find copies an entry out, so callers hold no reference into it.
 * verbProblem walks the string once, checking raw lengths before it decodes anything, and returns
 * the first breach it meets.
 */
#include "DoorBounds.h"

#include "ServerNames.h"

#include "core/tools/Tvx_StrTools.h"

#include <QHash>

#include <mutex>

namespace quellix {

namespace {

struct DoorTable
{
    std::mutex mutex;
    QHash<QString, DoorBounds::Takes> entries;
};

DoorTable &doorTable()
{
    // Made on first use, so declare() can be called from static initialisers whatever their order.
    static DoorTable t;
    return t;
}

QString doorKey(const QString &service, const QString &operation)
{
    return service.toLower() + QLatin1Char('/') + operation.toLower();
}

// A parameter string's entries are URL-escaped over GBK bytes: a letter
// takes at most four bytes there, each written as three characters.
constexpr qsizetype kEscapedPerChar = 12;

} // namespace

DoorBounds::Takes::Takes(int arguments, qsizetype textChars, std::initializer_list<const char *> names)
    : arguments(arguments), textChars(textChars)
{
    for (const char *name : names)
        this->names.append(QString::fromLatin1(name));
}

DoorBounds::Takes DoorBounds::Takes::with(std::initializer_list<const char *> more) const
{
    Takes out = *this;
    for (const char *name : more)
        out.names.append(QString::fromLatin1(name));
    return out;
}

bool DoorBounds::Takes::isName(const QString &argument) const
{
    return names.contains(argument, Qt::CaseInsensitive);
}

void DoorBounds::declare(const char *service, const char *operation, const Takes &takes)
{
    std::lock_guard lock(doorTable().mutex);
    doorTable().entries.insert(doorKey(QString::fromLatin1(service), QString::fromLatin1(operation)), takes);
}

bool DoorBounds::find(const QString &service, const QString &operation, Takes *takes)
{
    // Read as received: a longer operation name is no door's.
    if (service.size() > ServerNames::MaxNameChars || operation.size() > ServerNames::MaxNameChars)
        return false;
    std::lock_guard lock(doorTable().mutex);
    const auto it = doorTable().entries.constFind(doorKey(service, operation));
    if (it == doorTable().entries.constEnd())
        return false;
    if (takes)
        *takes = *it;
    return true;
}

bool DoorBounds::declared(const QString &service, const QString &operation)
{
    return find(service, operation, nullptr);
}

QString DoorBounds::verbProblem(const QString &verb, const QString &params)
{
    Takes takes(0, 0);
    // The generic call has an empty service, so the verb Foo_Bar is looked up as "/foo_bar".
    if (!find(QString(), verb, &takes))
        return {};
    int count = 0;
    for (qsizetype start = 0; start < params.size();) {
        qsizetype end = params.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            end = params.size();
        const QStringView entry = QStringView(params).mid(start, end - start);
        start = end + 1;
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue; // no parameter: the readers skip it
        // Only entries with an equals sign count: in "a=1;b;c=2" the count reaches 2, so a verb
        // declared with one parameter is refused at "c=2".
        if (++count > takes.arguments)
            return QStringLiteral("more than %1 parameters").arg(takes.arguments);
        const QStringView rawName = entry.left(equals);
        const QStringView rawValue = entry.mid(equals + 1);
        // Compared in escaped form, hence the factor: a name this long could not decode to one
        // within the limit.
        if (rawName.size() > kEscapedPerChar * ServerNames::MaxNameChars)
            return QStringLiteral("a parameter name longer than %1").arg(ServerNames::MaxNameChars);
        // This limit applies to the escaped text, as received.
        if (rawValue.size() > takes.textChars)
            return QStringLiteral("parameter %1 longer than %2").arg(rawName.left(64)).arg(takes.textChars);
        if (takes.names.isEmpty())
            continue;
        const QString name = Tvx_StrTools::UrlDecode(rawName.toString()).trimmed();
        if (!takes.isName(name))
            continue;
        // The cheap raw check comes first, so an overlong value is refused without being decoded;
        // the decoded text is then held to the exact limit.
        if (rawValue.size() > kEscapedPerChar * ServerNames::MaxNameChars
            || ServerNames::tooLong(Tvx_StrTools::UrlDecode(rawValue.toString())))
            return QStringLiteral("parameter %1 longer than %2").arg(name.left(64)).arg(ServerNames::MaxNameChars);
    }
    return {};
}

} // namespace quellix
