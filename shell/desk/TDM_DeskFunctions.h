#pragma once

#include <QList>
#include <QString>

namespace quellix {

class DbConnection;

// Which functions a user keeps on his work desk: the flag bitWorkDesk of his
// right rows. Read for the desk frame and the work-desk dialog, written by
// the dialog.
class TDM_DeskFunctions
{
public:
    struct Entry
    {
        int functionId = 0;
        QString name;
        bool onDesk = false;
        bool inside = false;
    };

    explicit TDM_DeskFunctions(DbConnection &db) : m_db(db) {}

    // The functions on the desk, in code order (the desk frame's list).
    QList<Entry> PurviewByUserID(int userId);
    // Every function the user holds a right to that is not hidden, 312 and
    // 317 left out, with its desk flag (the work-desk dialog's lists).
    QList<Entry> LoadDeskFunctions(int userId);
    // Clears the user's desk, then flags the given functions, in one
    // transaction.
    void SaveDeskFunctions(int userId, const QList<int> &functionIds);

private:
    DbConnection &m_db;
};

} // namespace quellix
