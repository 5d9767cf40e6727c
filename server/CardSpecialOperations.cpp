#include "CardSpecialOperations.h"

#include "MemberServiceData.h"

namespace quellix {

void CardSpecialOperations::ensureRecording(const QSqlDatabase &db)
{
    // Kinds: 1 换卡, 2 挂失, 3 退卡, 4 激活. A card given a new number is a
    // change even when it was lost before, so its state alone is not counted.
    static const char *const statements[] = {
        "CREATE TABLE IF NOT EXISTS SvrCardSpecialOps (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
        " CardID INTEGER, DataType INTEGER, Reason TEXT, CardNo TEXT, MemberName TEXT DEFAULT '',"
        " OldCardNo TEXT DEFAULT '', NewCardNo TEXT DEFAULT '', OPDateTime TEXT)",
        "CREATE TRIGGER IF NOT EXISTS SvrCardSpecialOpsState AFTER UPDATE OF State ON SvrCards"
        " WHEN NEW.CardNO = OLD.CardNO AND (NEW.State IN (1, 2) OR (NEW.State = 0 AND OLD.State = 1))"
        " AND NEW.State <> OLD.State BEGIN"
        " INSERT INTO SvrCardSpecialOps (ShopID, CardID, DataType, Reason, CardNo, MemberName, OPDateTime) VALUES"
        " (NEW.ShopID, NEW.ID, CASE NEW.State WHEN 1 THEN 2 WHEN 2 THEN 3 ELSE 4 END,"
        " CASE NEW.State WHEN 1 THEN '挂失' WHEN 2 THEN '退卡' ELSE '激活' END, NEW.CardNO,"
        " ifnull((SELECT Name FROM SvrMembers WHERE ID = NEW.MemberID), ''), datetime('now', 'localtime')); END",
        "CREATE TRIGGER IF NOT EXISTS SvrCardSpecialOpsChange AFTER UPDATE OF CardNO ON SvrCards"
        " WHEN NEW.CardNO <> OLD.CardNO BEGIN"
        " INSERT INTO SvrCardSpecialOps (ShopID, CardID, DataType, Reason, CardNo, MemberName, OldCardNo, NewCardNo,"
        " OPDateTime) VALUES (NEW.ShopID, NEW.ID, 1, '换卡', NEW.CardNO,"
        " ifnull((SELECT Name FROM SvrMembers WHERE ID = NEW.MemberID), ''), OLD.CardNO, NEW.CardNO,"
        " datetime('now', 'localtime')); END",
        // A shop's list is read by its own rows.
        "CREATE INDEX IF NOT EXISTS ix_SvrCardSpecialOps_Shop ON SvrCardSpecialOps (ShopID)"};
    for (const char *sql : statements)
        MemberServiceData::exec(db, QString::fromUtf8(sql));
}

} // namespace quellix
