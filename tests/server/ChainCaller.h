#pragma once

#include "remote/ServerCookieStore.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "remote/SoapClient.h"
#include "remote/SoapFault.h"
#include "remote/SoapTimeouts.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Tvx_StrTools.h"

#include <memory>

namespace quellix::test {

inline QString record(const QList<QPair<QString, QString>> &fields)
{
    QString xml = QStringLiteral("<Data><Rows><Row>");
    for (const auto &[name, value] : fields)
        xml += QStringLiteral("<%1 Value=\"%2\"/>").arg(name, value.toHtmlEscaped());
    return xml + QStringLiteral("</Row></Rows></Data>");
}

// A record set as a shop sends one inside a parameter.
inline QString recordSetXml(const QStringList &names, const QList<QStringList> &rows)
{
    QString xml = QStringLiteral("<RecordSet><Fields>");
    for (int i = 0; i < names.size(); ++i)
        xml += QStringLiteral("<Field Index=\"%1\" Name=\"%2\"/>").arg(i).arg(names[i]);
    xml += QStringLiteral("</Fields><Records>");
    for (const QStringList &row : rows) {
        xml += QStringLiteral("<Record>");
        for (int i = 0; i < row.size(); ++i)
            xml += QStringLiteral("%1,%2,").arg(i).arg(row[i].size()) + row[i].toHtmlEscaped() + QLatin1Char(';');
        xml += QStringLiteral("</Record>");
    }
    return xml + QStringLiteral("</Records></RecordSet>");
}

inline QString params(const QList<QPair<QString, QString>> &values)
{
    QString out;
    for (const auto &[name, value] : values)
        Tvx_StrTools::SetParamValue(out, name, value);
    return out;
}

// A shop's web account as the server's operator records it: its password,
// its shop number and, for a branch, the head shop's account it names.
inline bool addShop(ServerStore &store, const QString &user, const QString &password, qint64 shopId,
                    const QString &headShop = QString())
{
    ShopSession::addAccount(store, user, password);
    if (!headShop.isEmpty())
        store.setValue(QStringLiteral("Shop.") + user + QStringLiteral(".HeadShop"), headShop);
    return ChainScope::assignShop(store, shopId, user);
}

// A program's connection to the server: its own cookies, so its own session.
struct Caller
{
    QString base;   // the server's address
    std::shared_ptr<ServerCookieStore> cookies = std::make_shared<ServerCookieStore>();
    // How long a call waits: a till's patience, unless a test lets it wait
    // longer for work a loaded machine may make slow.
    SoapTimeouts timeouts{5000, 5000, 5000};

    SoapClient client(const QString &service) const
    {
        SoapClient c;
        c.setUrl(base + QLatin1Char('/') + service + QStringLiteral(".asmx"));
        c.setCookieStore(cookies);
        c.setTimeouts(timeouts);
        return c;
    }
    // context: the log-in's sContext, as a shop sends its serial in it.
    QString login(const QString &user, const QString &password, const QString &context = QString()) const
    {
        SoapClient c = client(QStringLiteral("WSBasic"));
        const QString token = c.Invoke(QStringLiteral("GetTOKEN"));
        return c.Invoke(QStringLiteral("Login3"), {SoapArg::text(QStringLiteral("user"), user),
                                                   SoapArg::text(QStringLiteral("password"),
                                                                 Tdm_RemoteSvr::PasswordDigest(password, token)),
                                                   SoapArg::text(QStringLiteral("sLoginCookie"), QString()),
                                                   SoapArg::text(QStringLiteral("sContext"), context)});
    }
    // The reply, or "fault: <text after the service's prefix>".
    QString call(const QString &service, const QString &operation, const QList<SoapArg> &args) const
    {
        try {
            return client(service).Invoke(operation, args);
        } catch (const SoapFault &f) {
            return QStringLiteral("fault: ") + f.message().section(QStringLiteral("---> "), 1);
        }
    }
    // A new member, card type or card of the record's fields: its number, or the fault.
    QString addMember(const QList<QPair<QString, QString>> &fields) const
    {
        return call(QStringLiteral("WSMember"), QStringLiteral("InsertMemberR"),
                    {SoapArg::text(QStringLiteral("memberxml"), record(fields))});
    }
    QString addCardType(const QList<QPair<QString, QString>> &fields) const
    {
        return call(QStringLiteral("WSMemberCardType"), QStringLiteral("InsertMemberCardTypeR"),
                    {SoapArg::text(QStringLiteral("membercardtypexml"), record(fields))});
    }
    // The card holds `money`, all of it deposited.
    QString addCard(const QList<QPair<QString, QString>> &fields, const QString &money) const
    {
        return call(QStringLiteral("WSMemberCard"), QStringLiteral("InsertMemberCardR"),
                    {SoapArg::text(QStringLiteral("membercardinfoxml"), record(fields)),
                     SoapArg::text(QStringLiteral("accountmoney"), money), SoapArg::text(QStringLiteral("fundmoney"), money)});
    }
    QString verb(const QString &verb, int shopId, const QString &args) const
    {
        return call(QStringLiteral("WSBasic"), QStringLiteral("CommonRemoteCall"),
                    {SoapArg::integer(QStringLiteral("nShopID"), shopId), SoapArg::text(QStringLiteral("sCallName"), verb),
                     SoapArg::text(QStringLiteral("sArgs"), args)});
    }
};

// A member, a card type and a card of one chain made through the member
// services: each is its number, or the fault that refused it.
struct ChainCardRows
{
    QString member, type, card;

    bool made() const { return member.toInt() > 0 && type.toInt() > 0 && card.toInt() > 0; }
    std::string said() const { return (member + QLatin1Char('|') + type + QLatin1Char('|') + card).toStdString(); }
};

// The first chain's rows on shop 12: a member (王五, 13900001111), a
// chain-wide card type (金卡) and a card A-0001 of that member, password
// 1234, holding 500.
struct FirstChainRows : ChainCardRows
{
    explicit FirstChainRows(const Caller &a)
    {
        member = a.addMember({{QStringLiteral("ShopID"), QStringLiteral("12")},
                              {QStringLiteral("Code"), QStringLiteral("M1")},
                              {QStringLiteral("Name"), QStringLiteral("王五")},
                              {QStringLiteral("MobilePhone"), QStringLiteral("13900001111")}});
        type = a.addCardType({{QStringLiteral("ShopID"), QStringLiteral("12")},
                              {QStringLiteral("Code"), QStringLiteral("01")},
                              {QStringLiteral("Name"), QStringLiteral("金卡")},
                              {QStringLiteral("IsGlobal"), QStringLiteral("1")}});
        card = a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                          {QStringLiteral("CardNO"), QStringLiteral("A-0001")},
                          {QStringLiteral("MemberID"), member},
                          {QStringLiteral("CardTypeID"), type},
                          {QStringLiteral("Password"), QStringLiteral("1234")}},
                         QStringLiteral("500"));
    }
};

// Member M1 (赵六) of shop 12 and a money card C1 of hers, of the
// chain-wide type T1 (储值卡), holding `money`.
struct MemberMoneyCard : ChainCardRows
{
    MemberMoneyCard(const Caller &a, const QString &money)
    {
        member = a.addMember({{QStringLiteral("ShopID"), QStringLiteral("12")},
                              {QStringLiteral("Code"), QStringLiteral("M1")},
                              {QStringLiteral("Name"), QStringLiteral("赵六")}});
        type = a.addCardType({{QStringLiteral("ShopID"), QStringLiteral("12")},
                              {QStringLiteral("Code"), QStringLiteral("T1")},
                              {QStringLiteral("Name"), QStringLiteral("储值卡")},
                              {QStringLiteral("IsGlobal"), QStringLiteral("1")}});
        card = a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                          {QStringLiteral("CardNO"), QStringLiteral("C1")},
                          {QStringLiteral("MemberID"), member},
                          {QStringLiteral("CardTypeID"), type}},
                         money);
    }
};

} // namespace quellix::test
