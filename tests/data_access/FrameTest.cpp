/*
 * Tests what the data access methods stand on: statements with named parameters, the object's own
 * nested transaction, and deleting a row by key. A statement is translated to positional markers,
 * its parameters are set by name, and it raises if one was never set. The own transaction joins
 * one that is already running on the connection and then undoes no more than its own part.
 * AddMadeCard serves as the failing step throughout, because it refuses a card number that already
 * exists.
 */
#include "DaoFixture.h"

#include "core/sys/DbError.h"
#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

// ---- parameters ------------------------------------------------------------

TEST(DaoStatementTranslate, NamesEveryParameterOnceInOrderOfFirstUse)
{
    QStringList names;
    QList<int> positions;
    // Names lists each parameter once, and positions says for every marker which name it takes.
    // The third marker points back to 0, because @INTA and @intA are the same parameter. The at
    // sign stays part of a name, while the colon is dropped.
    const QString sql = DaoStatement::translate(
        QStringLiteral("select * from T where a=@intA and b=@intB and c=@INTA and d=:vhrName"), names, positions);
    EXPECT_EQ(sql, QStringLiteral("select * from T where a=? and b=? and c=? and d=?"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("@intA"), QStringLiteral("@intB"), QStringLiteral("vhrName")}));
    EXPECT_EQ(positions, (QList<int>{0, 1, 0, 2}));
}

TEST(DaoStatementTranslate, LeavesQuotedTextAndCommentsAlone)
{
    QStringList names;
    QList<int> positions;
    // Only :z is a parameter. The colon in 10:30, the signs inside double quotes and brackets, and
    // those in both kinds of comment must stay as text, or the statement would ask for values
    // nobody sets.
    const QString sql = DaoStatement::translate(
        QStringLiteral("select '10:30 @x', \"a:b\", [c@d] from T -- :y\nwhere e=:z /* @w */"), names, positions);
    EXPECT_EQ(sql, QStringLiteral("select '10:30 @x', \"a:b\", [c@d] from T -- :y\nwhere e=? /* @w */"));
    EXPECT_EQ(names, QStringList{QStringLiteral("z")});
}

TEST_F(DaoTest, SetParamSetsTheAtNamedParameter)
{
    DaoStatement s(*m_db, QStringLiteral("select @intAccountID + 0"));
    // SetParam takes the bare name and looks for it with an at sign in front.
    Tdm_DAO::SetParam(s, QStringLiteral("intAccountID"), 5);
    DaoCursor c = s.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toInt(), 5);
}

TEST_F(DaoTest, SetParamWithANameTheStatementLacksRaises)
{
    DaoStatement s(*m_db, QStringLiteral("select @intAccountID"));
    // A misspelt name raises at once; it is not ignored, which would leave the real parameter
    // unset.
    EXPECT_THROW(Tdm_DAO::SetParam(s, QStringLiteral("intAcountID"), 5), DbError);
    // A ":" statement is set without the colon; "@name" does not match it.
    DaoStatement t(*m_db, QStringLiteral("select :intAccountID"));
    EXPECT_THROW(Tdm_DAO::SetParam(t, QStringLiteral("intAccountID"), 5), DbError);
    // The statement's own setParam takes the name as it was translated, here without a sign, and
    // ignores case.
    EXPECT_NO_THROW(t.setParam(QStringLiteral("INTACCOUNTID"), 5));
}

TEST_F(DaoTest, RunningWithAParameterNeverSetRaises)
{
    DaoStatement s(*m_db, QStringLiteral("select @a, @b"));
    Tdm_DAO::SetParam(s, QStringLiteral("a"), 1);
    // The unset @b raises when the statement is opened. It is not bound as NULL, which would
    // quietly give a wrong result.
    EXPECT_THROW(s.open(), DbError);
}

TEST_F(DaoTest, AValueUsedTwiceIsBoundToBothPlaces)
{
    // One value has to reach both markers: 3 * 10 + 3 = 33.
    DaoStatement s(*m_db, QStringLiteral("select @n * 10 + @n"));
    Tdm_DAO::SetParam(s, QStringLiteral("n"), 3);
    DaoCursor c = s.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toInt(), 33);
}

TEST_F(DaoTest, StatementsPrepareAgainAfterTheConnectionReopens)
{
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('001', 'A')"));
    QString code;
    // This first call uses the statement on the connection as it is now. After closing and
    // opening, the same object must work again, though what was prepared before is gone. The new
    // code is one above the last: 001 gives 002, then 002 gives 003.
    m_dao->GetNewOperateKindCode(code);
    EXPECT_EQ(code, QStringLiteral("002"));
    m_db->close();
    m_db->open();
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('002', 'B')"));
    m_dao->GetNewOperateKindCode(code);
    EXPECT_EQ(code, QStringLiteral("003"));
}

TEST_F(DaoTest, AStatementOnAClosedConnectionRaises)
{
    m_db->close();
    QString code;
    EXPECT_THROW(m_dao->GetNewOperateKindCode(code), DbError);
}

TEST_F(DaoTest, AStatementOnALostFileGoesThroughTheConnectionLostHandler)
{
    QStringList lost;
    // The handler collects the error texts, so the end of the test can check that it ran exactly
    // once and was given a text.
    m_db->setConnectionLostHandler([&lost](DbConnection &, const QString &error) { lost << error; });
    // The connection is closed before its file is replaced. The side files go too, so that SQLite
    // finds nothing of the old database next to the new content.
    m_db->close();
    // The file is replaced by something that is no database.
    QFile::remove(m_file + QStringLiteral("-wal"));
    QFile::remove(m_file + QStringLiteral("-shm"));
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    // Opening works even on this file, because SQLite does not read the content until a statement
    // runs. The error therefore appears in the statement, which is the case to be tested.
    ASSERT_TRUE(m_db->database().open());
    const QString sql = QStringLiteral("select count(*) from Item_OperateKind where vhrCode=@code");
    DaoStatement s(*m_db, sql);
    s.setParam(QStringLiteral("@code"), QStringLiteral("001"));
    try {
        s.open();
        ADD_FAILURE() << "a statement on a file that is no database ran";
    } catch (const DbError &e) {
        // 26 is SQLITE_NOTADB.
        EXPECT_EQ(e.nativeCode(), 26);
        // The error carries the text as it was written, with @code and not the translated marker,
        // so a log shows the statement that stands in the source.
        EXPECT_EQ(e.sql(), sql);
    }
    ASSERT_EQ(lost.size(), 1);
    EXPECT_FALSE(lost.first().isEmpty());
}

TEST_F(DaoTest, AFaultyStatementRaisesWithoutCallingTheConnectionLostHandler)
{
    int lost = 0;
    m_db->setConnectionLostHandler([&lost](DbConnection &, const QString &) { ++lost; });
    // A missing table and a duplicate key are errors of the statement, not of the connection.
    // Neither may set off the handler, which is why the counter must still be 0 at the end.
    DaoStatement missing(*m_db, QStringLiteral("select vhrCode from NoSuchTable"));
    EXPECT_THROW(missing.open(), DbError);
    m_db->exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('001', 'A')"));
    const QString sql = QStringLiteral("insert into Item_OperateKind (intID, vhrCode, vhrName) values (@id, '002', 'B')");
    DaoStatement twice(*m_db, sql);
    // The last inserted key is that of row 001, so the second insert runs into the primary key.
    twice.setParam(QStringLiteral("@id"), m_db->lastInsertId());
    try {
        twice.exec();
        ADD_FAILURE() << "a second row with the same key was saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sql(), sql);
        EXPECT_EQ(e.nativeCode(), 19); // SQLITE_CONSTRAINT
    }
    EXPECT_EQ(lost, 0);
}

TEST_F(DaoTest, ValuesAreBoundAsTheDatabaseKeepsThem)
{
    // Dates are bound as text, with a space between day and time, and booleans as 1 and 0. Text
    // comparisons in SQL depend on this form.
    DaoStatement s(*m_db, QStringLiteral("select @when, @day, @yes, @no, @text is null"));
    s.setParam(QStringLiteral("@when"), QDateTime(QDate(2026, 1, 31), QTime(9, 5, 7)));
    s.setParam(QStringLiteral("@day"), QDate(2026, 2, 1));
    s.setParam(QStringLiteral("@yes"), true);
    s.setParam(QStringLiteral("@no"), false);
    // A default QString is a null string, which is not the same as an empty one.
    s.setParam(QStringLiteral("@text"), QString());
    DaoCursor c = s.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), QStringLiteral("2026-01-31 09:05:07"));
    EXPECT_EQ(c.value(1).toString(), QStringLiteral("2026-02-01"));
    EXPECT_EQ(c.value(2).toInt(), 1);
    EXPECT_EQ(c.value(3).toInt(), 0);
    // A text never set stays NULL here, unlike DbConnection::exec.
    EXPECT_EQ(c.value(4).toInt(), 1);
}

// ---- own transaction -------------------------------------------------------

TEST_F(DaoTest, OwnTransactionCommitsWhatItStarted)
{
    m_dao->BeginOwnTrans();
    EXPECT_TRUE(m_dao->InOwnTrans());
    m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
    m_dao->CommitOwnTrans();
    EXPECT_FALSE(m_dao->InOwnTrans());
    // Nothing was running before, so the commit ended the real transaction and the depth is back
    // to 0.
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 1);
}

TEST_F(DaoTest, OwnTransactionJoinsTheCallersAndLeavesItsEndToTheCaller)
{
    DbTransaction caller(*m_db);
    // RunInOwnTrans begins, runs the work and commits, but inside the caller's transaction that
    // commit only ends the inner level. The caller's rollback therefore still takes the card away.
    m_dao->RunInOwnTrans([&] { m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1")); });
    // The data module's commit did not end the caller's transaction.
    EXPECT_EQ(m_db->transactionDepth(), 1);
    caller.rollback();
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 0);
}

TEST_F(DaoTest, AFailedStepInsideTheCallersTransactionUndoesOnlyItselfAndTheCallerKeepsTheRest)
{
    DbTransaction caller(*m_db);
    m_db->exec(QStringLiteral("insert into RotateCards (vhrCode) values ('T1')"));
    // The second card has the same number and is refused. The first one was already written and
    // has to go as well, since the step counts as a whole.
    EXPECT_THROW(m_dao->RunInOwnTrans([&] {
        m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
        m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S2"));
    }),
                 Exception);
    // The failed step has given up its own level only. The depth of 1 is the caller's transaction,
    // which can still write and commit.
    EXPECT_FALSE(m_dao->InOwnTrans());
    EXPECT_EQ(m_db->transactionDepth(), 1);
    // The caller caught the step's failure and saves its own work.
    m_db->exec(QStringLiteral("insert into RotateCards (vhrCode) values ('T2')"));
    EXPECT_NO_THROW(caller.commit());
    EXPECT_EQ(count(QStringLiteral("RotateCards")), 2);
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 0);
}

TEST_F(DaoTest, ACallerThatLetsTheStepsFailureThroughSavesNothing)
{
    try {
        // The transaction object lives inside the try block. When the exception leaves the block
        // before commit, its destructor rolls everything back, including the T1 row written before
        // the step.
        DbTransaction caller(*m_db);
        m_db->exec(QStringLiteral("insert into RotateCards (vhrCode) values ('T1')"));
        m_dao->RunInOwnTrans([&] {
            m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
            m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S2"));
        });
        caller.commit();
        FAIL() << "no exception";
    } catch (const Exception &) {
    }
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("RotateCards")), 0);
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 0);
}

TEST_F(DaoTest, AnInnerOwnTransactionThatFailsLeavesTheOuterOnesEarlierWork)
{
    m_dao->RunInOwnTrans([&] {
        m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
        // The inner work fails on C1, which the outer work has already written. C2 is undone with
        // it, and the one row counted at the end is the outer C1.
        EXPECT_THROW(m_dao->RunInOwnTrans([&] {
            m_dao->AddMadeCard(QStringLiteral("C2"), QStringLiteral("S2"));
            m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S3"));
        }),
                     Exception);
        // The outer transaction must still be open here, or its later steps would run without one.
        EXPECT_TRUE(m_dao->InOwnTrans());
    });
    EXPECT_FALSE(m_dao->InOwnTrans());
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 1);
}

TEST_F(DaoTest, WorkFailingHalfWayLeavesNoRowAndRaisesItsMessage)
{
    try {
        m_dao->RunInOwnTrans([&] {
            m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
            m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S2"));
        });
        FAIL() << "no exception";
    } catch (const DbError &) {
        FAIL() << "the first error's class leaked";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该卡号已被制作过了"));
    }
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 0);
    EXPECT_FALSE(m_dao->InOwnTrans());
    EXPECT_EQ(m_db->transactionDepth(), 0);
}

TEST_F(DaoTest, ABeginThatCannotGetTheDatabaseRaises)
{
    DbConnection other(DbSettings{m_file, 50}, QString());
    other.open();
    // The other connection has written nothing yet, but its begin already holds the database for
    // writing. So the conflict shows at the begin below and not at the first write.
    other.begin();
    EXPECT_THROW(m_dao->BeginOwnTrans(), DbError);
    EXPECT_FALSE(m_dao->InOwnTrans());
    EXPECT_EQ(m_db->transactionDepth(), 0);
    // The commit that follows an unsuccessful begin does nothing.
    EXPECT_NO_THROW(m_dao->CommitOwnTrans());
    other.rollback();
    // Once the other side has let go, the same object can begin and commit again; the failed begin
    // left nothing behind.
    m_dao->BeginOwnTrans();
    m_dao->CommitOwnTrans();
}

TEST_F(DaoTest, ACommitThatFailsRaisesAfterRollingBack)
{
    m_db->exec(QStringLiteral("pragma foreign_keys=on"));
    m_db->exec(QStringLiteral("create table P (id integer primary key)"));
    // The deferred reference lets a row without a parent be inserted and is checked at commit.
    // This makes the commit itself fail.
    m_db->exec(QStringLiteral("create table K (id integer, p integer references P(id) deferrable initially deferred)"));
    m_dao->BeginOwnTrans();
    m_db->exec(QStringLiteral("insert into K (id, p) values (1, 99)"));
    // SQLite keeps the transaction open when a commit fails on a deferred key, so it has to be
    // rolled back explicitly. The depth of 0 and the empty table below show that this was done.
    EXPECT_THROW(m_dao->CommitOwnTrans(), DbError);
    EXPECT_FALSE(m_dao->InOwnTrans());
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("K")), 0);
    // The connection is usable again.
    m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 1);
}

TEST_F(DaoTest, CommitAndRollbackWithoutABeginDoNothing)
{
    // With a transaction of the caller open, a stray commit or rollback could end it. Both calls
    // must see that the object itself began nothing.
    DbTransaction caller(*m_db);
    m_dao->CommitOwnTrans();
    m_dao->RollbackOwnTrans();
    EXPECT_EQ(m_db->transactionDepth(), 1);
    caller.commit();
}

TEST_F(DaoTest, SetConnectionMovesTheStatementsToTheOtherConnection)
{
    // A second connection to the same file. What it writes stays hidden from the first one until
    // it commits, which shows through which connection a statement ran.
    DbConnection other(DbSettings{m_file, 200}, QString());
    other.open();
    m_dao->SetConnection(other);
    DbTransaction onOther(other);
    m_dao->AddMadeCard(QStringLiteral("C1"), QStringLiteral("S1"));
    // Not yet visible on the first connection: the write went through `other`.
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 0);
    onOther.commit();
    EXPECT_EQ(count(QStringLiteral("Card_MakeCardRecords")), 1);
    // The object outlives this test's local connection, so it is set back before that connection
    // is destroyed.
    m_dao->SetConnection(*m_db);
}

// ---- deleting one row by key ------------------------------------------------

TEST_F(DaoTest, DeleteRecordByKeyDeletesOnlyThatRow)
{
    const int a = insert(QStringLiteral("insert into Member_AccountPayMoneyDetails (decMoney) values (1)"), {});
    insert(QStringLiteral("insert into Member_AccountPayMoneyDetails (decMoney) values (2)"), {});
    // The table name is given in lower case on purpose: it is matched against the permitted names
    // without regard to case.
    m_dao->DeleteRecordByKey(QStringLiteral("member_accountpaymoneydetails"), QStringLiteral("intID"), a);
    EXPECT_EQ(count(QStringLiteral("Member_AccountPayMoneyDetails")), 1);
    EXPECT_EQ(count(QStringLiteral("Member_AccountPayMoneyDetails"), QStringLiteral("intID=%1").arg(a)), 0);
}

TEST_F(DaoTest, DeleteRecordByKeyRefusesTablesOutsideItsList)
{
    m_db->exec(QStringLiteral("insert into RotateCards (vhrCode) values ('T1')"));
    // Table and column names become part of the SQL text and cannot be bound, so they are checked
    // before anything runs. The second call names a permitted table, but its column text would
    // form a condition that is true for every row.
    EXPECT_THROW(m_dao->DeleteRecordByKey(QStringLiteral("RotateCards"), QStringLiteral("intID"), 1), Exception);
    EXPECT_THROW(m_dao->DeleteRecordByKey(QStringLiteral("Member_AccountPayMoneyDetails"),
                                          QStringLiteral("intID=intID or 1"), 1),
                 Exception);
    EXPECT_EQ(count(QStringLiteral("RotateCards")), 1);
}

TEST(PickListType, KeepsTextAndIdInOrder)
{
    PickList list;
    list.append(QStringLiteral("a"), 3);
    list.append(QStringLiteral("b"), 7);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(list.ids(), (QList<int>{3, 7}));
    // The answer is the position in the list, not the id: 7 stands at index 1. An id that is not
    // there gives -1.
    EXPECT_EQ(list.indexOfId(7), 1);
    EXPECT_EQ(list.indexOfId(9), -1);
}
