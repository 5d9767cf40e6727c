#pragma once

#include <QList>

namespace quellix {

class DbConnection;

// The rows of EmployeeEnroll: which fingerprint template belongs to which
// finger of an employee.
class EmployeeEnrollStore
{
public:
    struct Row
    {
        int id = 0; // 0: not stored yet
        int employeeId = 0;
        int enrollId = 0;
        int enrollNo = 0;
    };

    explicit EmployeeEnrollStore(DbConnection &db) : m_db(db) {}

    QList<Row> Load(int employeeId);
    // In one transaction: the employee's rows whose id is in `keep` stay,
    // his other rows go, and the new rows are appended.
    void Replace(int employeeId, const QList<int> &keep, const QList<Row> &added);
    void DeleteAll(int employeeId);
    // Whether any fingerprint of the employee is known here (his finger
    // rows or templates of his in the enrolment data).
    bool HasAny(int employeeId);

private:
    DbConnection &m_db;
};

} // namespace quellix
