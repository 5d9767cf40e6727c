/*
 * Holds the transaction bracket, the statement cache and the query helpers of the shared data
 * access object. RunInOwnTrans drives the bracket: begin, work, then commit or rollback, with a
 * stack recording for each open level whether it is a savepoint or a real transaction. The helpers
 * fetch a cached statement by its SQL text, set the given parameters and run it. DeleteRecordByKey
 * builds on them with a fixed list of tables.
 */
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"

namespace quellix {

Tdm_DAO::Tdm_DAO(DbConnection &connection, IDaoCommon &common, IUploadQueue &uploads)
    : m_db(&connection), m_common(&common), m_uploads(&uploads)
{
    m_itemProperty.addField(QStringLiteral("vhrItemName"), FieldType::WideString, 50);
    m_itemProperty.addField(QStringLiteral("vhrItemCateName"), FieldType::WideString, 50);
    m_itemProperty.addField(QStringLiteral("vhrUnit"), FieldType::WideString, 50);
    m_itemProperty.addField(QStringLiteral("intItemType"), FieldType::Integer);
    m_itemProperty.addField(QStringLiteral("intItemStatus"), FieldType::Integer);
    m_itemProperty.addField(QStringLiteral("intHasPackageInnerItems"), FieldType::Integer);
}

Tdm_DAO::~Tdm_DAO() = default;

// Cursors must be closed and references from Statement() dropped before this call, since both
// point into the statements freed here.
void Tdm_DAO::SetConnection(DbConnection &connection)
{
    m_db = &connection;
    m_ownLevels.clear();
    // Prepared statements belong to the connection they were prepared on.
    m_statements.clear();
}

void Tdm_DAO::SetParam(DaoStatement &params, const QString &name, const QVariant &value)
{
    params.setParam(QLatin1Char('@') + name, value);
}

// ---------------------------------------------------------------------------
// Own transaction

namespace {

QString savepointName(std::size_t level)
{
    // The number is the stack size before the level is pushed, which equals the size after it is
    // popped. Begin and end therefore build the same name: the first savepoint on an empty stack
    // is dao_own_0, one nested in it dao_own_1.
    return QStringLiteral("dao_own_%1").arg(level);
}

} // namespace

void Tdm_DAO::BeginOwnTrans()
{
    if (m_db->transactionDepth() > 0) {
        // Inside a transaction already open (the caller's or an outer own
        // one): a savepoint, so a failed step undoes only itself and the
        // caller, who may catch the failure, still decides about the rest.
        m_db->exec(QStringLiteral("savepoint ") + savepointName(m_ownLevels.size()));
        // Pushed only once the savepoint exists, so a begin that raises leaves no level behind.
        m_ownLevels.push_back(true);
        return;
    }
    m_db->begin();
    m_ownLevels.push_back(false);
}

void Tdm_DAO::CommitOwnTrans()
{
    if (m_ownLevels.empty())
        return;
    const bool savepoint = m_ownLevels.back();
    // The level is popped before the database is touched, so it is gone even when the commit
    // fails.
    m_ownLevels.pop_back();
    if (!savepoint) {
        m_db->commit(); // a commit that fails rolls back and raises
        return;
    }
    const QString name = savepointName(m_ownLevels.size());
    try {
        m_db->exec(QStringLiteral("release savepoint ") + name);
    } catch (const Exception &) {
        try {
            // In SQLite "rollback to" undoes the work but keeps the savepoint, so a release has to
            // follow to remove it.
            m_db->exec(QStringLiteral("rollback to savepoint ") + name);
            m_db->exec(QStringLiteral("release savepoint ") + name);
        } catch (const Exception &) {
            FailureLog::WriteCurrent(QStringLiteral("事务回滚失败"));
        }
        // Raises the failure of the first release again, not one met while rolling back.
        throw;
    }
}

void Tdm_DAO::RollbackOwnTrans()
{
    if (m_ownLevels.empty())
        return;
    const bool savepoint = m_ownLevels.back();
    m_ownLevels.pop_back();
    try {
        if (savepoint) {
            const QString name = savepointName(m_ownLevels.size());
            m_db->exec(QStringLiteral("rollback to savepoint ") + name);
            m_db->exec(QStringLiteral("release savepoint ") + name);
        } else {
            m_db->rollback();
        }
    } catch (const Exception &) {
        // Called while a failure unwinds: that failure is what the caller
        // sees, the failed rollback goes to the log.
        FailureLog::WriteCurrent(QStringLiteral("事务回滚失败"));
    }
}

void Tdm_DAO::RunInOwnTrans(const std::function<void()> &work)
{
    BeginOwnTrans();
    // EAbort is caught first and passed on as it is, so callers can still tell it apart; the other
    // handlers raise a plain Exception carrying just the message.
    try {
        work();
    } catch (const EAbort &) {
        RollbackOwnTrans();
        throw;
    } catch (const Exception &e) {
        RollbackOwnTrans();
        throw Exception(e.message());
    } catch (const std::exception &e) {
        RollbackOwnTrans();
        throw Exception(QString::fromUtf8(e.what()));
    }
    // Kept apart from the work's handlers: a failed commit has already popped its level, and a
    // rollback here would undo an outer one.
    try {
        CommitOwnTrans();
    } catch (const Exception &e) {
        throw Exception(e.message());
    }
}

// ---------------------------------------------------------------------------
// Statements

DaoStatement &Tdm_DAO::Statement(const QString &sql)
{
    // The exact text is the key, so callers using the same SQL share one statement. Running it
    // again while its cursor is open raises.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<DaoStatement>(*m_db, sql));
    return **it;
}

DaoCursor Tdm_DAO::openWith(const QString &sql, Params params)
{
    // The statement keeps its values between runs, so a parameter left out of the list silently
    // takes the one from the last run.
    DaoStatement &s = Statement(sql);
    for (const auto &[name, value] : params)
        s.setParam(name, value);
    return s.open();
}

int Tdm_DAO::execWith(const QString &sql, Params params)
{
    DaoStatement &s = Statement(sql);
    for (const auto &[name, value] : params)
        s.setParam(name, value);
    return s.exec();
}

QVariant Tdm_DAO::scalarWith(const QString &sql, Params params, const QVariant &whenNoRow)
{
    DaoCursor c = openWith(sql, params);
    // The fallback covers a missing row only; a row holding null answers null. The cursor closes
    // on return, which frees the statement for its next use.
    if (c.next())
        return c.value(0);
    return whenNoRow;
}

void Tdm_DAO::fillList(PickList &list, const QString &sql, Params params,
                       const std::function<QString(DaoCursor &)> &text)
{
    // The query must return an intID column. The text callback runs while this cursor is open, so
    // it must not run the same SQL.
    DaoCursor c = openWith(sql, params);
    while (c.next())
        list.append(text(c), c.value(QStringLiteral("intID")).toInt());
}

// ---------------------------------------------------------------------------
// Deleting one row by key

const QList<std::pair<QString, QString>> &Tdm_DAO::DeletableKeys()
{
    // Table and column names go into the statement's text, so they come from
    // this list only, never from the caller.
    static const QList<std::pair<QString, QString>> keys{
        {QStringLiteral("Member_AccountPayMoneyDetails"), QStringLiteral("intID")},
    };
    return keys;
}

void Tdm_DAO::DeleteRecordByKey(const QString &table, const QString &keyColumn, int key)
{
    for (const auto &[knownTable, knownColumn] : DeletableKeys()) {
        if (knownTable.compare(table.trimmed(), Qt::CaseInsensitive) == 0
            && knownColumn.compare(keyColumn.trimmed(), Qt::CaseInsensitive) == 0) {
            // The listed spelling goes into the text, not the caller's, while the key is bound. A
            // key without a row deletes nothing and raises nothing.
            execWith(QStringLiteral("delete from %1 where %2=:intKey").arg(knownTable, knownColumn),
                     {{QStringLiteral("intKey"), key}});
            return;
        }
    }
    throw Exception(QStringLiteral("不能按键值删除表%1的记录(%2)").arg(table, keyColumn));
}

} // namespace quellix
