#pragma once

#include "ChainCaller.h"

namespace quellix::test {

// Login3 as the shop program sends it: the program's serial in the context
// and the cookie of its last log-in, if any.
inline QString loginAsProgram(const Caller &c, const QString &user, const QString &password, const QString &serial,
                              const QString &lastCookie = QString())
{
    SoapClient s = c.client(QStringLiteral("WSBasic"));
    const QString token = s.Invoke(QStringLiteral("GetTOKEN"));
    return s.Invoke(QStringLiteral("Login3"),
                    {SoapArg::text(QStringLiteral("user"), user),
                     SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(password, token)),
                     SoapArg::text(QStringLiteral("sLoginCookie"), lastCookie),
                     SoapArg::text(QStringLiteral("sContext"), params({{QStringLiteral("UKeySerialNumber"), serial}}))});
}

// The log-in cookie a successful Login3 gave back.
inline QString loginCookieOf(const QString &reply)
{
    return reply.section(QStringLiteral("ShopLoginCookie=\""), 1).section(QLatin1Char('"'), 0, 0);
}

// The client-access service as the program reaches it, with the caller's cookies.
inline SoapClient clientAccess(const Caller &c)
{
    return c.client(QStringLiteral("Halvorine/WebService_ClientAccess"));
}

// The protection password's check (or change) from a caller: a token
// first, then the password scrambled with it.
inline QList<SoapArg> protectArgs(const char *operation, const QString &serial, const QString &password, const QString &token,
                                  const QString &newPassword = QString())
{
    const QString scrambled = Tvx_StrTools::ScrambleToHex(password, token.toLower());
    if (QLatin1String(operation) == QLatin1String("CheckOnlineProtectPassword"))
        return {SoapArg::text(QStringLiteral("sSerialNumber"), serial), SoapArg::text(QStringLiteral("sProtectPassword"), scrambled)};
    return {SoapArg::text(QStringLiteral("sSerialNumber"), serial), SoapArg::text(QStringLiteral("sOldPassword"), scrambled),
            SoapArg::text(QStringLiteral("sNewPassword"), newPassword), SoapArg::text(QStringLiteral("sMobilePhone"), QString()),
            SoapArg::text(QStringLiteral("sEmail"), QString())};
}
inline QString protect(const Caller &c, const char *operation, const QString &serial, const QString &password,
                       const QString &newPassword = QString())
{
    SoapClient s = clientAccess(c);
    const QString token = s.Invoke(QStringLiteral("GetOperateToken"));
    return s.Invoke(QLatin1String(operation), protectArgs(operation, serial, password, token, newPassword));
}

inline QString safeKeyCheck(const Caller &c, const QString &cardNo, const QString &key)
{
    return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardSafeKey"),
                  {SoapArg::text(QStringLiteral("cardno"), cardNo), SoapArg::text(QStringLiteral("safekey"), key)});
}

} // namespace quellix::test
