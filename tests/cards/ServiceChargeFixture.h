#pragma once

#include "DepositFixture.h"

#include "cards/ServiceChargeRun.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

#include <functional>
#include <optional>

namespace quellix::test {

// Shop 12's cards of a type charged 30 a month, over the stand-in server,
// with the local record written through the data access object unless a
// failure is asked for.
struct ServiceChargeModule : DepositModule
{
    // The run's neighbours as hooks the fixture and the tests set.
    struct Neighbours : IServiceChargeNeighbours
    {
        // The hooks without a default are empty until they are assigned, and calling an empty
        // std::function throws std::bad_function_call. runServices() fills remoteCall, addRecord,
        // sendSMS and shopName, but leaves callWaiting to whoever needs it.
        std::function<QDomDocument(const QString &verb, const QString &params)> remoteCall;
        std::function<int(const QString &, const QString &, const QString &, QDomDocument &, QString &)> callWaiting;
        std::function<void(int, const QString &, const QString &, const QString &, const QDate &, double, int)> addRecord;
        std::function<void(const QString &tag)> acquireLock = [](const QString &) {};
        std::function<void(const QString &tag)> releaseLock = [](const QString &) {};
        std::function<void(const QString &mobile, const QString &text)> sendSMS;
        std::function<QString()> shopName;
        std::function<QDate()> businessDate = [] { return QDate::currentDate(); };

        QDomDocument RemoteCall(const QString &verb, const QString &params) override { return remoteCall(verb, params); }
        int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                        QString &errorText) override
        {
            return callWaiting(verb, params, waitText, reply, errorText);
        }
        void AddRecord(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                       const QDate &chargeDate, double money, int detailId) override
        {
            addRecord(cardId, cardNo, cardType, memberName, chargeDate, money, detailId);
        }
        void AcquireLock(const QString &tag) override { acquireLock(tag); }
        void ReleaseLock(const QString &tag) override { releaseLock(tag); }
        void SendSMS(const QString &mobile, const QString &text) override { sendSMS(mobile, text); }
        QString ShopName() override { return shopName(); }
        QDate BusinessDate() override { return businessDate(); }
    } neighbours;

    qint64 type = 0;
    // Read at the moment a record is written, so a test can switch it between two charges of the
    // same run.
    bool failLocal = false;
    QStringList sms;
    QStringList logged;
    // Counts the pauses after failures instead of waiting, which keeps failing runs fast.
    int pauses = 0;

    ServiceChargeModule()
    {
        // Has to come before the inserts, which need the tables this call creates.
        dm->GetMemberCardTotalRecordsByLookUp(QString()); // the server makes its tables
        server(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, ServiceChargeCycle, ServiceChargePrice)"
                              " VALUES (12, 'S1', ?, 1, 1, 30)"),
               {u("服务卡")});
        // Ids grow with each insert, so the highest one belongs to the type just added.
        type = server(QStringLiteral("SELECT max(ID) FROM SvrCardTypes")).toLongLong();
    }
    // A card with its money and, when given, the base date `days` from today.
    qint64 card(const QString &no, double money, std::optional<int> days, const QString &mobile = QString())
    {
        // The new card's id is looked up by its number, so a number may be used once per test.
        // Without days the card gets no base date at all, which is a state of its own and not the
        // same as a date of today.
        const int member = addMember(u("张三丰"), mobile);
        server(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, AccountSurplus, FundSurplus)"
                              " VALUES (12, ?, ?, ?, ?, ?)"),
               {no, member, type, money, money});
        const qint64 id = server(QStringLiteral("SELECT ID FROM SvrCards WHERE CardNO=?"), {no}).toLongLong();
        if (days) {
            QString params;
            Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(id));
            Tvx_StrTools::SetParamValue(params, QStringLiteral("BaseDate"), baseDate(*days));
            // Goes straight to the server and not through the remoteCall hook, so preparing cards
            // works before the hooks are connected and leaves no trace in calls recorded by a
            // test.
            EXPECT_TRUE(svr->CommonRemoteCallSync(QStringLiteral("card_servicecharge_changebasedate"), params, false)
                            .documentElement()
                            .attribute(QStringLiteral("Succeed"))
                            .compare(QLatin1String("true"), Qt::CaseInsensitive)
                        == 0);
        }
        return id;
    }
    static QString baseDate(int days) { return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd")); }
    double money(qint64 cardId) { return server(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {cardId}).toDouble(); }

    // The run's services over the stand-in and the shop's database.
    ServiceChargeRun::Services runServices()
    {
        // The services refer to this module's own neighbours, so a hook exchanged later still
        // reaches a run or dialog that already exists. For the same reason the module must outlive
        // them.
        ServiceChargeRun::Services s{.neighbours = neighbours};
        // This and the three hooks below are assigned anew at every call, which drops whatever a
        // test had put there. Calling run() does so too.
        neighbours.remoteCall = [this](const QString &verb, const QString &params) {
            return svr->CommonRemoteCallSync(verb, params, false);
        };
        neighbours.addRecord = [this](int cardId, const QString &no, const QString &type, const QString &name,
                                      const QDate &date, double amount, int detailId) {
            // Thrown before the insert, so a failed local record leaves no row behind although the
            // server has already been asked to charge.
            if (failLocal)
                throw Exception(u("磁盘已满"));
            dao->AddServiceChargeRecord(cardId, no, type, name, QDateTime(date, QTime(0, 0)), amount, detailId);
        };
        neighbours.sendSMS = [this](const QString &mobile, const QString &text) { sms << mobile + QLatin1Char('|') + text; };
        neighbours.shopName = [] { return u("丽人坊"); };
        s.pauseAfterFailure = [this] { ++pauses; };
        s.log = [this](const QString &line) { logged << line; };
        return s;
    }
    std::unique_ptr<ServiceChargeRun> run() { return std::make_unique<ServiceChargeRun>(runServices()); }
};

} // namespace quellix::test
