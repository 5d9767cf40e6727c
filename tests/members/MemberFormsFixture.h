#pragma once

#include "FakeMemberHost.h"
#include "MemberFixture.h"
#include "tests/testmain/UpgradedDatabase.h"

#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "members/MemberReminderLists.h"
#include "members/TDM_MemberRecords.h"
#include "members/Tdm_ImageOperate.h"
#include "members/ui/MemberFormServices.h"
#include "platform/FingerprintEnroll.h"
#include "core/tools/Exceptions.h"

#include <QDir>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// The customer screens of shop 12 over the stand-in member service, a local
// database made by the upgrade script and a local-only picture store.
class MemberForms : public ::testing::Test
{
protected:
    std::unique_ptr<MemberModule> m = std::make_unique<MemberModule>();
    QTemporaryDir dir;
    // Must stand between dir and db: the file is copied into the directory before it is opened.
    // SetUp reports a failed copy.
    const QString failure = copyUpgradedDatabase(dir.path() + QStringLiteral("/QuellixDB.db"));
    std::unique_ptr<DbConnection> db = openDatabase(dir.path() + QStringLiteral("/QuellixDB.db"));
    RecordingEnroll enroll;
    FakeMemberHost host;
    // The picture store's and the picture frames' log.
    QStringList &logged = host.run.logged;
    QString local = dir.path() + QStringLiteral("/LocalImages");
    std::unique_ptr<Tdm_ImageOperate> images = std::make_unique<Tdm_ImageOperate>(*db, &host.run);
    std::unique_ptr<TDM_MemberRecords> records = std::make_unique<TDM_MemberRecords>(*db);
    std::unique_ptr<MemberReminderLists> reminderLists = std::make_unique<MemberReminderLists>(*db);
    MemberFormServices s = host.Serve(*m->dm, *records, *images, enroll, *reminderLists);
    QList<QPair<QStringList, QString>> smsSent;   // numbers and text of each SMS sent
    // The member settings in the local database and the user's rights by
    // function number (1 where none is given), for the screens that read them.
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    QMap<int, int> rights;

    void useLocalSettingsAndRights()
    {
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        TDM_Member::LocalData localData;
        localData.db = db.get();
        localData.settings = profile.get();
        m->dm->SetLocalData(localData);
        // The map is read at every call, so a test can change rights after the set-up.
        host.purview = [this](int id) { return rights.value(id, 1); };
    }

    static std::unique_ptr<DbConnection> openDatabase(const QString &file)
    {
        auto db = std::make_unique<DbConnection>(DbSettings{file, 2000}, QStringLiteral("memberforms"));
        db->open();
        return db;
    }

    void SetUp() override
    {
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QDir().mkpath(local);
        images->Init(local, QString(), 150, 200, 300, 400);
        host.shopID = [] { return 12; };
        host.shopName = [] { return QStringLiteral("丽人店"); };
        host.userName = [] { return QStringLiteral("店长"); };
        // The clock is read at each call, so a test that moves m->clock moves the screens' time
        // too.
        host.now = [this] { return m->clock; };
        host.businessDate = [this] { return m->clock.date(); };
        host.canChangeMemberCode = [] { return true; };
        host.canUseEnroll = [] { return true; };
        host.weightLossVisible = [] { return true; };
        s.LocalImagePath = local;
        host.sendReminderSMS = [this](const QStringList &numbers, const QString &content, bool) {
            smsSent.append({numbers, content});
            return true;
        };
    }
    void TearDown() override
    {
        // Whatever was built on *db goes before db itself, and the module goes last.
        profile.reset();
        reminderLists.reset();
        images.reset();
        records.reset();
        db.reset();
        m.reset();
    }

    // A value of the stand-in's own database.
    QVariant server(const QString &sql, const QVariantList &values = {})
    {
        return m->main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            // Only the first column of the first row comes back. An insert or update still runs
            // but has no row, so it gives an invalid QVariant, as a failed statement does.
            return q.exec() && q.next() ? q.value(0) : QVariant();
        });
    }
    int addMember(const QString &code, const QString &name, const QString &mobile = QString(),
                  const QList<QPair<QString, QVariant>> &more = {})
    {
        // The row is made in the data layer's own member table, the one the list screen shows, so
        // adding a customer also touches that table.
        MemTable &t = m->dm->dxMD_Member;
        t.append();
        setFields(t, {{"ShopID", 12}, {"Code", code}, {"Name", name}, {"Sex", "女"}, {"MobilePhone", mobile}});
        // Set after the defaults, so an entry in more can override them.
        setFields(t, more);
        t.post();
        return m->dm->InsertMember(t, nullptr);
    }
    QImage portrait(QColor color = QColor(200, 40, 40)) const
    {
        QImage png(300, 400, QImage::Format_ARGB32);
        png.fill(color);
        return png;
    }
    bool localPicture(const QString &name) const { return QFile::exists(local + QLatin1Char('/') + name); }
};

} // namespace quellix::test
