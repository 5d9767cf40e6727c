// System information and the local-to-server key map.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"

namespace quellix {

// Reads and writes the name and value settings in SysInfo, and keeps a map between server keys and
// local keys in Sys_GlobalKeyCorrRecords. StoreGlobalKey fills the map, finding the local row
// through its GUID; GlobalKeyOfLocal and LocalKeyOfGlobal then read it in either direction and
// return 0 when no row matches. What they find is therefore what was stored since the last
// ClearGlobalKeys. Setting values are trimmed both on writing and on reading, and a missing name
// reads as an empty text.
void Tdm_DAO::GetSysInfo(const QString &name, QString &value)
{
    // sName compares case-blind by its collation.
    DaoCursor c = openWith(QStringLiteral("select sValue from SysInfo where sName=:vhrName limit 1"),
                           {{QStringLiteral("vhrName"), name.trimmed()}});
    value = c.next() ? c.value(0).toString().trimmed() : QString();
}

void Tdm_DAO::SetSysInfo(const QString &name, const QString &value)
{
    // The same trimming as in GetSysInfo; without it a name stored with a trailing blank would not
    // be found again.
    const QString key = name.trimmed();
    // Update first, insert when no row was touched, so a name already present does not gain a
    // second row.
    const int updated = execWith(QStringLiteral("update SysInfo set sValue=:vhrValue where sName=:vhrName"),
                                 {{QStringLiteral("vhrValue"), value.trimmed()}, {QStringLiteral("vhrName"), key}});
    if (updated == 0)
        execWith(QStringLiteral("insert into SysInfo (sName, sValue) values (:vhrName, :vhrValue)"),
                 {{QStringLiteral("vhrName"), key}, {QStringLiteral("vhrValue"), value.trimmed()}});
}

int Tdm_DAO::GlobalKeyOfLocal(int tableId, int localKey)
{
    // The table id is part of the key, since local ids of different tables can be equal.
    DaoCursor c = openWith(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where (intTableID=:intTableID) "
                                          "and (intLocalKey=:intLocalKeyID) limit 1"),
                           {{QStringLiteral("intTableID"), tableId}, {QStringLiteral("intLocalKeyID"), localKey}});
    return c.next() ? c.value(0).toInt() : 0;
}

int Tdm_DAO::LocalKeyOfGlobal(int tableId, int globalKey)
{
    DaoCursor c = openWith(QStringLiteral("select intLocalKey from Sys_GlobalKeyCorrRecords where (intTableID=:intTableID) "
                                          "and (intGlobalKey=:intGlobalKeyID) limit 1"),
                           {{QStringLiteral("intTableID"), tableId}, {QStringLiteral("intGlobalKeyID"), globalKey}});
    return c.next() ? c.value(0).toInt() : 0;
}

void Tdm_DAO::StoreGlobalKey(int tableId, int globalKey, const QString &guid)
{
    // 0 is what the lookups return for "not found", so a key of 0 or below is not worth a row.
    if (globalKey <= 0)
        return;
    QString localSql;
    // Picks the local table that holds the GUID; 47 and 64 share BaseData. Another table id leaves
    // localSql empty and the row is stored with local key 0.
    switch (tableId) {
    case 46:
        localSql = QStringLiteral("select intID from ProductItem where uGUID=:vhrGUID limit 1");
        break;
    case 47:
    case 64:
        localSql = QStringLiteral("select intID from BaseData where uGUID=:vhrGUID limit 1");
        break;
    case 63:
        localSql = QStringLiteral("select intID from Employee where uGUID=:vhrGUID limit 1");
        break;
    default:
        break;
    }
    int localKey = 0;
    if (!localSql.isEmpty())
        localKey = scalarWith(localSql, {{QStringLiteral("vhrGUID"), guid}}, 0).toInt();

    // GUIDs are hexadecimal text the server may send in either case.
    const QVariant rowId = scalarWith(QStringLiteral("select intID from Sys_GlobalKeyCorrRecords where (intTableID=:intTableID) "
                                                     "and (uGUID=:vhrGUID collate nocase) order by intID limit 1"),
                                      {{QStringLiteral("intTableID"), tableId}, {QStringLiteral("vhrGUID"), guid}});
    // A known GUID keeps its row and gets both keys anew, so storing it again, even in the other
    // letter case, adds no duplicate.
    if (rowId.isValid() && !rowId.isNull()) {
        execWith(QStringLiteral("update Sys_GlobalKeyCorrRecords set intGlobalKey=:intGlobalKey, intLocalKey=:intLocalKey "
                                "where intID=:intID"),
                 {{QStringLiteral("intGlobalKey"), globalKey},
                  {QStringLiteral("intLocalKey"), localKey},
                  {QStringLiteral("intID"), rowId}});
    } else {
        execWith(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) "
                                "values (:intTableID, :vhrGUID, :intLocalKey, :intGlobalKey)"),
                 {{QStringLiteral("intTableID"), tableId},
                  {QStringLiteral("vhrGUID"), guid},
                  {QStringLiteral("intLocalKey"), localKey},
                  {QStringLiteral("intGlobalKey"), globalKey}});
    }
}

void Tdm_DAO::ClearGlobalKeys()
{
    // Empties the map for all table ids; until StoreGlobalKey runs again the lookups return 0.
    execWith(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"), {});
}

} // namespace quellix
