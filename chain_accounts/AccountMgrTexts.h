#pragma once

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TServerRefusalException.h"

#include <QDomElement>
#include <QString>

#include <exception>

// What the card-account client's files share: its own texts and the small
// helpers every request and reply goes through.
namespace quellix::AccountMgrTexts {

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Said when a booking's outcome on the server is unknown (the reply was
// lost): the shop keeps a repair row so someone can check it.
inline QString unknownOutcome()
{
    return text("（服务端是否已记账未知，已记录待核对）");
}

inline QString messageOf(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e))
        return x->message();
    return QString::fromUtf8(e.what());
}

// Whether the failure is the server's answer refusing the request, so
// nothing was booked (any other failure leaves the outcome unknown).
inline bool isRefusal(const std::exception &e)
{
    return dynamic_cast<const TServerRefusalException *>(&e) != nullptr;
}

// Runs `work`; any failure is raised again as prefix + its own text. The
// server's refusal stays a refusal: nothing was booked, which a caller
// that moves money tells apart from an outcome it cannot know.
template <class F>
auto withPrefix(const char *prefix, F &&work) -> decltype(work())
{
    try {
        return work();
    } catch (const TServerRefusalException &e) {
        throw TServerRefusalException(text(prefix) + e.message());
    } catch (const std::exception &e) {
        throw Exception(text(prefix) + messageOf(e));
    }
}

inline QString get(const QString &params, const char *name)
{
    return Tvx_StrTools::GetParamValue(params, QString::fromLatin1(name));
}

inline void set(QString &params, const char *name, const QString &value)
{
    Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), value);
}

inline QString attr(const QDomElement &e, const char *name)
{
    return e.attribute(QString::fromLatin1(name));
}

} // namespace quellix::AccountMgrTexts
