#pragma once

#include <QString>

namespace quellix {

class DbConnection;
class MemTable;

// The recorded losses, activations, changes and returns of one card number,
// newest first, as the card's operation log shows them.
class MemberCardManageLog
{
public:
    explicit MemberCardManageLog(DbConnection &db) : m_db(db) {}

    // Fills `rows` (dtmOPDateTime, vhrReason, vhrNewCardNO, vhrOPMan and the
    // keys); a limit of 0 or less gives every row. The row count.
    int Load(const QString &cardNo, int limit, MemTable &rows);
    // "会员卡号[n]", or "会员卡号[n],已[reason]" after the newest row's reason.
    static QString Title(const QString &cardNo, const QString &newestReason);
    static QString CountText(int rows) { return QStringLiteral("记录数:") + QString::number(rows); }

private:
    DbConnection &m_db;
};

} // namespace quellix
