/*
 * Checks the settings table and the map between local and global keys through the data access
 * object, with rows seeded by plain SQL. A setting is found by its name alone, while a key pair is
 * found by table number plus key, so the same key may occur under several table numbers. Zero is
 * the answer for "no key" in both directions, which is why the store and look-up tests treat it
 * specially.
 */
#include "DaoFixture.h"

using namespace quellix;
using namespace quellix::test;

TEST_F(DaoTest, GetSysInfoFindsANameWhateverItsCaseAndSpaces)
{
    m_db->exec(QStringLiteral("update SysInfo set sValue=' 2016-01-01 ' where sName='UpgradeDate'"));
    QString value = QStringLiteral("old");
    m_dao->GetSysInfo(QStringLiteral("  upgradedate "), value);
    EXPECT_EQ(value, QStringLiteral("2016-01-01"));
    // The variable still holds the date from the call before, so an empty result proves that an
    // unknown name overwrites the output argument instead of leaving it alone.
    m_dao->GetSysInfo(QStringLiteral("NoSuchName"), value);
    EXPECT_EQ(value, QString());
}

TEST_F(DaoTest, SetSysInfoKeepsOneRowPerNameWithTheLastValue)
{
    m_dao->SetSysInfo(QStringLiteral(" DASTimeStamp "), QStringLiteral(" 1 "));
    m_dao->SetSysInfo(QStringLiteral("dastimestamp"), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("SysInfo"), QStringLiteral("sName='DASTimeStamp'")), 1);
    // The query finds the row by a lower-case name but must return the mixed-case spelling: the
    // second write replaces the value and leaves sName as it was.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select sName from SysInfo where sName='dastimestamp'")).toString(),
              QStringLiteral("DASTimeStamp"));
    QString value;
    m_dao->GetSysInfo(QStringLiteral("DASTIMESTAMP"), value);
    EXPECT_EQ(value, QStringLiteral("2"));
}

TEST_F(DaoTest, KeyMapLooksUpBothWays)
{
    // Local key 5 is used under both 46 and 63, so a look-up that ignored the table number would
    // mix up 9005 and 7005.
    m_db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) values "
                              "(46, 'A', 5, 9005), (63, 'B', 5, 7005), (46, 'C', 6, null)"));
    EXPECT_EQ(m_dao->GlobalKeyOfLocal(46, 5), 9005);
    EXPECT_EQ(m_dao->GlobalKeyOfLocal(63, 5), 7005);
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(46, 9005), 5);
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(63, 7005), 5);
    // Not mapped, mapped in another table, or mapped to nothing: 0.
    EXPECT_EQ(m_dao->GlobalKeyOfLocal(46, 7), 0);
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(47, 9005), 0);
    EXPECT_EQ(m_dao->GlobalKeyOfLocal(46, 6), 0);
}

TEST_F(DaoTest, StoreGlobalKeyRecordsTheLocalRowOfTheGuid)
{
    const int item = insert(QStringLiteral("insert into ProductItem (vhrName, uGUID) values ('I', '00AB')"), {});
    const int job = insert(QStringLiteral("insert into BaseData (intParentID, vhrName, uGUID) values (2, 'J', '00CD')"), {});
    const int employee = insert(QStringLiteral("insert into Employee (vhrName, uGUID) values ('E', '00EF')"), {});
    // The table number decides where the GUID is searched: 46 reads ProductItem, 64 BaseData and
    // 63 Employee.
    m_dao->StoreGlobalKey(46, 901, QStringLiteral("00AB"));
    m_dao->StoreGlobalKey(64, 902, QStringLiteral("00CD"));
    m_dao->StoreGlobalKey(63, 903, QStringLiteral("00EF"));
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(46, 901), item);
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(64, 902), job);
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(63, 903), employee);
    EXPECT_EQ(m_dao->GlobalKeyOfLocal(46, item), 901);
}

TEST_F(DaoTest, StoreGlobalKeyAgainUpdatesTheSameRow)
{
    const int item = insert(QStringLiteral("insert into ProductItem (vhrName, uGUID) values ('I', '00AB')"), {});
    m_dao->StoreGlobalKey(46, 901, QStringLiteral("00AB"));
    // The GUID differs only in case, so it must reach the same item; the global key then moves
    // from 901 to 950 without a second row.
    m_dao->StoreGlobalKey(46, 950, QStringLiteral("00ab"));
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 1);
    EXPECT_EQ(m_dao->GlobalKeyOfLocal(46, item), 950);
}

TEST_F(DaoTest, StoreGlobalKeyOfZeroWritesNothing)
{
    insert(QStringLiteral("insert into ProductItem (vhrName, uGUID) values ('I', '00AB')"), {});
    m_dao->StoreGlobalKey(46, 0, QStringLiteral("00AB"));
    m_dao->StoreGlobalKey(46, -3, QStringLiteral("00AB"));
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 0);
}

TEST_F(DaoTest, StoreGlobalKeyOfAnUnknownGuidOrTableStoresLocalKeyZero)
{
    insert(QStringLiteral("insert into ProductItem (vhrName, uGUID) values ('I', '00AB')"), {});
    m_dao->StoreGlobalKey(46, 901, QStringLiteral("FFFF"));
    // GUID 00AB exists in ProductItem, but 99 does not lead there, so this row gets local key 0
    // just like the unknown GUID above.
    m_dao->StoreGlobalKey(99, 902, QStringLiteral("00AB"));
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords"), QStringLiteral("intLocalKey=0")), 2);
    EXPECT_EQ(m_dao->LocalKeyOfGlobal(46, 901), 0);
}

TEST_F(DaoTest, ClearGlobalKeysEmptiesTheMap)
{
    m_db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, 1, 2)"));
    m_dao->ClearGlobalKeys();
    EXPECT_EQ(count(QStringLiteral("Sys_GlobalKeyCorrRecords")), 0);
}
