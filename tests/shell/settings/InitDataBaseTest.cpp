// The data initialisation over the real schema: whatever the manager
// chooses to clear, no row that stays names a row that went.
#include "SettingsFixture.h"

#include "shell/settings/TInitDataBase.h"
#include "tests/testmain/DanglingReferences.h"

#include <QSqlQuery>

namespace quellix::test {

namespace {

// Fixture that fills the shop's tables with rows that refer to each other, so that a clearing
// which forgets a reference leaves a row the dangling check can find.
class InitReferences : public SettingsHome
{
protected:
    // The rows every rule can point at, and for every table with a key
    // column one row pointing at them through all its key columns.
    void seed()
    {
        // The flag marks a column that an insert has to fill: not null, without a default and
        // outside the primary key.
        const auto columnsOf = [this](const QString &table) {
            QList<QPair<QString, bool>> columns; // name, not null without a default
            QSqlQuery c = db().query(QStringLiteral("select name, \"notnull\", dflt_value, pk from pragma_table_info(?)"), {table});
            while (c.next())
                columns.append({c.value(0).toString(), c.value(1).toInt() != 0 && c.value(2).isNull() && c.value(3).toInt() == 0});
            return columns;
        };
        // Values for columns the table lacks are dropped, so a caller may pass intDataType to any
        // table. A required column without a value gets 0 and other columns are left out.
        // Replacing by intID lets the seed run again over its own rows.
        const auto put = [&](const QString &table, int id, QHash<QString, QVariant> values) {
            values.insert(QStringLiteral("intID"), id);
            const auto columns = columnsOf(table);
            QHash<QString, QVariant> known;
            for (const auto &[name, required] : columns)
                if (values.contains(name))
                    known.insert(name, values.value(name));
                else if (required)
                    known.insert(name, 0);
            values = known;
            QStringList names;
            QVariantList binds;
            // Names and binds are filled in the same pass, so every placeholder meets its own
            // column.
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                names << it.key();
                binds << it.value();
            }
            db().exec(QStringLiteral("insert or replace into %1 (%2) values (%3)")
                          .arg(table, names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                      binds);
        };
        // Several references can share a target, and the set keeps each table once.
        QSet<QString> targets;
        for (const KeyReference &r : ShopKeyReferences())
            targets.insert(QString::fromLatin1(r.target));
        for (const QString &target : targets) {
            // The two rows of a target differ in kind: intParentID 1 and 2 in BaseData,
            // intDataType 0 and 1 elsewhere.
            put(target, kService, target == QLatin1String("BaseData") ? QHash<QString, QVariant>{{QStringLiteral("intParentID"), 1}}
                                                                       : QHash<QString, QVariant>{{QStringLiteral("intDataType"), 0}});
            put(target, kProduct, target == QLatin1String("BaseData") ? QHash<QString, QVariant>{{QStringLiteral("intParentID"), 2}}
                                                                       : QHash<QString, QVariant>{{QStringLiteral("intDataType"), 1}});
        }
        QHash<QString, QList<KeyColumn>> byTable;
        for (const KeyColumn &k : ShopKeyColumns(db()))
            byTable[k.table] << k;
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            // A key column may count only under a condition on its row, so a table gets one row
            // per distinct condition. Two conditions give the rows 900001 and 900002.
            QStringList conditions;
            for (const KeyColumn &k : it.value())
                if (!conditions.contains(k.condition))
                    conditions << k.condition;
            int id = kService;
            for (const QString &condition : conditions) {
                QHash<QString, QVariant> values;
                for (const KeyColumn &k : it.value())
                    values.insert(k.column, pointsAtProduct(k) ? kProduct : kService);
                // The condition is split at its equals sign: intDataType=1 would set that column
                // to 1. It is inserted after the keys, so it wins if both name the same column.
                if (!condition.isEmpty())
                    values.insert(condition.section(QLatin1Char('='), 0, 0), condition.section(QLatin1Char('='), 1).toInt());
                put(it.key(), id++, values);
            }
        }
    }
    // Jobs, products and what products are moved by are the second row.
    static bool pointsAtProduct(const KeyColumn &k)
    {
        // These columns get 900002 and the others 900001, which has to match the kinds given to
        // the target rows in seed().
        return k.column == QLatin1String("intJobID") || k.column == QLatin1String("intMaterialID")
               || k.column == QLatin1String("intProductID");
    }

    static constexpr int kService = 900001;
    static constexpr int kProduct = 900002;
};

} // namespace

TEST_F(InitReferences, NoClearChoiceLeavesARowNamingARowItDeleted)
{
    seed();
    // Without a consistent seed, a later failure could not be blamed on the clearing.
    ASSERT_EQ(DanglingReferences(db()).join(QLatin1Char('\n')).toStdString(), "") << "the seed itself";
    // Guards against an empty or shrunken key list, with which the checks below would pass without
    // looking at anything.
    ASSERT_GT(ShopKeyColumns(db()).size(), 60);
    TInitDataBase init(*sys, *common);
    for (const TInitDataBase::Area &area : TInitDataBase::Areas()) {
        SCOPED_TRACE(area.caption.toStdString());
        // The previous area's run deleted rows, so the full set is put back before the next one.
        seed();
        // Closure adds the areas whose rows refer to the chosen one; for area 5 that gives 1, 5,
        // 12 and 14.
        init.Run(TInitDataBase::Closure({area.number}), true);
        EXPECT_EQ(DanglingReferences(db()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// The last question names what goes: the chosen areas and those whose
// rows name them.
TEST(InitConfirmation, NamesTheChosenAreasAndWhatGoesWithThem)
{
    struct Case
    {
        QList<int> chosen;
        bool server;
        const char *text;
    };
    // With 1 and 3 both chosen there is no line for referring areas, since area 1 is already
    // listed. Choosing 3 alone names area 1 on that line, and the server flag adds a line of its
    // own.
    const Case cases[] = {
        {{1, 2, 4, 3}, false, "将删除以下数据：\r\n前台收银、库房管理、店内收支、员工数据\r\n删除后不能恢复，确定要开始初始化吗?"},
        {{3}, true,
         "将删除以下数据：\r\n员工数据\r\n以及引用这些数据的：前台收银\r\n并同时删除服务端上对应的项目和员工数据"
         "\r\n删除后不能恢复，确定要开始初始化吗?"},
        {{5}, false,
         "将删除以下数据：\r\n服务项目信息\r\n以及引用这些数据的：前台收银、会员信息(本地)、经营数据(本地)\r\n删除后不能恢复，确定要开始初始化吗?"},
        {{13}, false, "将删除以下数据：\r\n卡类型(本地)\r\n删除后不能恢复，确定要开始初始化吗?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TInitDataBase::Confirmation(c.chosen, c.server).toStdString(), c.text);
    EXPECT_EQ(TInitDataBase::Closure({5}), (QList<int>{1, 5, 12, 14}));
    // The server option tag passes through beside the areas and pulls in nothing itself.
    EXPECT_EQ(TInitDataBase::Closure({3, TInitDataBase::ServerOptionTag}), (QList<int>{1, 3, TInitDataBase::ServerOptionTag}));
}

} // namespace quellix::test
