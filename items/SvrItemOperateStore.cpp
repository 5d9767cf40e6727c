/*
 * Moves an item's steps between the SvrItemOperate table and a MemTable that is edited in between.
 * Load defines the fields and reads the rows; SaveForItem later checks every row, writes them all,
 * deletes the stored steps no longer present and puts the stored ids back into the table. The
 * intID field links the two sides: a row with a positive id is tried as an update first, any other
 * row is inserted.
 */
#include "items/SvrItemOperateStore.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSet>
#include <QSqlQuery>

namespace quellix {

SvrItemOperateStore::SvrItemOperateStore(DbConnection &db) : m_db(db) {}

QString SvrItemOperateStore::StepCode(const QString &text)
{
    // Padding only lengthens short text: " 7 " becomes "07" and an empty text "00", while "123"
    // keeps three characters and is turned into an empty code.
    const QString code = text.trimmed().rightJustified(2, QLatin1Char('0'));
    return code.size() > 2 ? QString() : code;
}

void SvrItemOperateStore::Load(MemTable &steps, int itemId)
{
    steps.close();
    steps.setFields({{QStringLiteral("intID"), FieldType::Integer, 0, {}},
                     {QStringLiteral("intItemID"), FieldType::Integer, 0, {}},
                     {QStringLiteral("vhrCode"), FieldType::WideString, 2, {}},
                     {QStringLiteral("vhrName"), FieldType::WideString, 50, {}},
                     {QStringLiteral("decRate"), FieldType::Float, 0, {}},
                     {QStringLiteral("bitBeforeCostGain"), FieldType::Boolean, 0, {}}});
    steps.open();
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intItemID, vhrCode, vhrName, decRate, bitBeforeCostGain "
                                            "from SvrItemOperate where intItemID = ? order by vhrCode"),
                             {itemId});
    // A null rate is kept as an invalid QVariant, not as 0, because CheckStep accepts 0 but
    // refuses a missing rate.
    while (q.next())
        steps.appendRecord({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).isNull() ? QVariant() : QVariant(q.value(4).toDouble()), q.value(5).toInt() != 0});
    steps.first();
    steps.onNewRecord = [](MemTable &t) {
        // The frame's rows before this one; the pending one is not counted.
        t.setValue(QStringLiteral("vhrCode"), QString::number(t.rowCount() + 1).rightJustified(2, QLatin1Char('0')));
        t.setValue(QStringLiteral("bitBeforeCostGain"), false);
    };
}

void SvrItemOperateStore::CheckStep(const MemTable &steps)
{
    if (steps.asString(QStringLiteral("vhrName")).trimmed().isEmpty())
        throw Exception(QStringLiteral("名称不能为空"));
    const QVariant rate = steps.value(QStringLiteral("decRate"));
    // Both ends are allowed, so 0 and 100 pass while 100.5 is refused.
    if (!rate.isValid() || rate.toDouble() < 0 || rate.toDouble() > 100)
        throw Exception(QStringLiteral("比例必须在0～100之间"));
}

void SvrItemOperateStore::SaveForItem(MemTable &steps, int itemId)
{
    if (itemId <= 0)
        return;
    steps.checkBrowseMode();
    // A step that breaks a rule stops the save before anything is written
    // and stays in the frame for correction.
    for (int r = 0; r < steps.rowCount(); ++r) {
        steps.moveTo(r);
        CheckStep(steps);
    }
    DbTransaction tx(m_db);
    // Holds one id per row in row order; the last loop relies on stored.at(r) belonging to row r.
    QList<int> stored;
    for (int r = 0; r < steps.rowCount(); ++r) {
        steps.moveTo(r);
        const int id = steps.value(QStringLiteral("intID")).toInt();
        const QVariantList values{itemId, StepCode(steps.asString(QStringLiteral("vhrCode"))),
                                  steps.asString(QStringLiteral("vhrName")), steps.value(QStringLiteral("decRate")),
                                  steps.asBoolean(QStringLiteral("bitBeforeCostGain")) ? 1 : 0};
        // An update that touches no row means the step is no longer stored under that id, so it is
        // inserted again and gets a new one.
        if (id > 0
            && m_db.exec(QStringLiteral("update SvrItemOperate set intItemID=?, vhrCode=?, vhrName=?, decRate=?, "
                                        "bitBeforeCostGain=? where intID=?"),
                         values + QVariantList{id})
                > 0) {
            stored << id;
        } else {
            m_db.exec(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate, bitBeforeCostGain) "
                                     "values (?, ?, ?, ?, ?)"),
                      values);
            // The id must be read right after its own insert, before another statement can change
            // it.
            stored << int(m_db.lastInsertId());
        }
    }
    // Steps removed in the frame go; the others were written above.
    const QSet<int> kept(stored.begin(), stored.end());
    // With stored ids 4, 5 and 6 and kept ids 4 and 6, only 5 is deleted. A table without rows
    // keeps nothing, so all the item's steps go.
    QList<int> gone;
    QSqlQuery q = m_db.query(QStringLiteral("select intID from SvrItemOperate where intItemID=?"), {itemId});
    while (q.next())
        if (!kept.contains(q.value(0).toInt()))
            gone << q.value(0).toInt();
    for (int id : gone)
        m_db.exec(QStringLiteral("delete from SvrItemOperate where intID=?"), {id});
    tx.commit();
    // The frame's rows now name the stored ones, so the next save updates them.
    for (int r = 0; r < steps.rowCount(); ++r) {
        // The rows are changed only after the commit, so an exception before it leaves their old
        // ids in place.
        steps.moveTo(r);
        steps.edit();
        steps.setValue(QStringLiteral("intID"), stored.at(r));
        steps.setValue(QStringLiteral("intItemID"), itemId);
        steps.setValue(QStringLiteral("vhrCode"), StepCode(steps.asString(QStringLiteral("vhrCode"))));
        steps.post();
    }
}

} // namespace quellix
