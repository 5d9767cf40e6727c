/*
 * Gives the card-type code one way to call the server, where transport failures and refusals both
 * raise an Exception with the caller's prefix, plus helpers for request documents.
 */
#include "CardTypeServices.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"

#include <QTextStream>

namespace quellix {

bool CardTypeServices::NewStyle() const
{
    // Case and outer blanks do not matter, but "1" does not count as true.
    return context.GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")).trimmed().toLower()
        == QLatin1String("true");
}

QDomDocument CardTypeServices::NewGb2312Document(const QString &root)
{
    QDomDocument doc;
    doc.appendChild(doc.createElement(root));
    return doc;
}

QString CardTypeServices::Gb2312Text(const QDomDocument &doc)
{
    QString text;
    QTextStream out(&text);
    // Saving the root element alone leaves the declaration to the line below, and indent -1 adds
    // no whitespace between the nodes.
    doc.documentElement().save(out, -1);
    out.flush();
    return QStringLiteral("<?xml version='1.0' encoding='GB2312'?>") + text;
}

QDomDocument CardTypeServices::Call(const QString &verb, const QString &params, const QString &failurePrefix) const
{
    QDomDocument reply;
    try {
        reply = server.RemoteCall(verb, params);
    } catch (const Exception &e) {
        throw Exception(failurePrefix + e.message());
    }
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(failurePrefix + cause);
    return reply;
}

} // namespace quellix
