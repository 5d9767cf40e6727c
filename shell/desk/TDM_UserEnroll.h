#pragma once

#include <QList>

namespace quellix {

class DbConnection;

// The rows of UserEnroll: which enrolment belongs to which finger of a
// system user.
class TDM_UserEnroll
{
public:
    struct Row
    {
        int id = 0;   // 0: not stored yet
        int userId = 0;
        int enrollId = 0;
        int enrollNo = 0;
    };

    explicit TDM_UserEnroll(DbConnection &db) : m_db(db) {}

    QList<Row> Load(int userId);
    // In one transaction: the user's rows whose id is in keep stay, his
    // other rows go, and the new rows are appended.
    void Replace(int userId, const QList<int> &keep, const QList<Row> &added);

private:
    DbConnection &m_db;
};

} // namespace quellix
