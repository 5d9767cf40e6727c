#pragma once

#include "tests/data_access/RecordingUploadQueue.h"
#include "MemberFixture.h"

#include "cards/CardStores.h"
#include "cards/CardTypeServices.h"
#include "tests/cards/FakeCardTypeNeighbours.h"
#include "tests/testmain/FakeRunContext.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/data_access/DaoFixture.h"
#include "server/ChainScope.h"
#include "tests/remote/ServerRows.h"
#include "data_access/Tdm_DAO.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quellix::test {

// Shop 12's card-type screens over the stand-in server and a shop database
// made by the upgrade script, with a few items of its own.
class CardTypeTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        // The copy was already made while the members were built, so its outcome can only be
        // checked here. A fatal failure in SetUp keeps the test body from running on a broken
        // database.
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        ASSERT_TRUE(m_copied);
        neighbours.shopId = 12;
        // Shop 99 is another shop of the same chain, sharing its types.
        ASSERT_TRUE(ChainScope::assignShop(server().store(), 99, QStringLiteral("shop1")));
        // Looks members up at call time, so it must not be called after TearDown has reset them.
        neighbours.remoteCall = [this](const QString &verb, const QString &params) {
            sent << verb + QLatin1Char('|') + params;
            return members->svr->CommonRemoteCallSync(verb, params, false);
        };
        // An item the server does not know yet gets the id 1000 + its own.
        neighbours.uploadItem = [this](int itemId) {
            uploaded << itemId;
            return 1000 + itemId;
        };
        neighbours.cardTypeParamList = [this] { return members->svr->GetCardTypeParamList(12); };
        // The categories and items of the shop: services 剪发 (38 yuan) and 烫发 (no price), and a package.
        db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values (31, 3, '01', '美发')"));
        db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values (41, 4, '01', '洗护')"));
        for (const QVariantList &item : {QVariantList{1, QStringLiteral("001"), QStringLiteral("剪发"), 31, 38.0},
                                         QVariantList{2, QStringLiteral("002"), QStringLiteral("烫发"), 31, 0.0},
                                         QVariantList{3, QStringLiteral("003"), QStringLiteral("护理套餐"), 31, 500.0},
                                         QVariantList{4, QStringLiteral("101"), QStringLiteral("洗发水"), 41, 60.0}})
            db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intProItemType, decOutPrice, bitIsStop)"
                                    " values (?, ?, ?, ?, ?, 0)"),
                     item);
        // Makes item 3 a package that contains item 1.
        db->exec(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID) values (3, 1, 1)"));
        // The server makes its tables on the first call of their services.
        members->svr->GetMemberCardTypeListXMLString(12);
        services.Call(QStringLiteral("cardtype_newcode"), QString());
        // Drops what the set-up calls logged, so a test finds only its own requests in sent.
        sent.clear();
    }
    void TearDown() override
    {
        // The database goes last because the stores and the DAO were built on it. The references
        // in services point at nothing from here on.
        members.reset();
        stores.reset();
        dao.reset();
        db.reset();
    }

    StandInServer &server() { return *members->main.server; }
    qint64 svrExec(const QString &sql, const QVariantList &values = {}) { return serverExec(server().store(), sql, values); }
    QVariant svrScalar(const QString &sql, const QVariantList &values = {}) { return serverScalar(server().store(), sql, values); }
    // The parameter Data of the last call of a verb.
    QString sentData(const QString &verb) const
    {
        // Searches from the newest call backwards. The bar after the verb keeps a longer verb with
        // the same beginning from matching, and a verb that was not called gives an empty string.
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->startsWith(verb + QLatin1Char('|')))
                return Tvx_StrTools::GetParamValue(it->mid(verb.size() + 1), QStringLiteral("Data"));
        return QString();
    }

    static std::unique_ptr<DbConnection> openDatabase(const QString &file)
    {
        auto db = std::make_unique<DbConnection>(DbSettings{file, 200}, QString());
        db->open();
        return db;
    }

    // Folder, copy and connection must stay in this order: the copy needs the folder, and opening
    // the connection before the copy would not find the template's tables. Being declared first,
    // the folder is also removed last, after the connection has closed.
    QTemporaryDir m_dir;
    const bool m_copied = s_template->copyTo(m_dir.path() + QStringLiteral("/QuellixDB.db"));
    FakeCommon m_common;
    std::unique_ptr<DbConnection> db = openDatabase(m_dir.path() + QStringLiteral("/QuellixDB.db"));
    test::RecordingUploadQueue uploads;
    std::unique_ptr<Tdm_DAO> dao = std::make_unique<Tdm_DAO>(*db, m_common, uploads);
    std::unique_ptr<MemberModule> members = std::make_unique<MemberModule>();
    std::unique_ptr<CardStores> stores = std::make_unique<CardStores>(*db);
    FakeCardTypeNeighbours neighbours;
    FakeRunContext context;
    // Has to follow the objects it refers to. One fake fills both the server and the shop role, so
    // its hooks serve both.
    CardTypeServices services{.member = *members->dm,
                              .dao = *dao,
                              .stores = *stores,
                              .server = neighbours,
                              .shop = neighbours,
                              .context = context};
    // An alias into context, as is logged below, so a test that changes it changes what the code
    // under test sees.
    QHash<QString, QString> &runParams = context.params;
    // Each entry is the verb, a bar and the parameter string, the form sentData takes apart.
    QStringList sent;
    QList<int> uploaded;
    QStringList &logged = context.logged;
};

} // namespace quellix::test
