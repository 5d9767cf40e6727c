#pragma once

#include <QList>
#include <QString>

namespace quellix {

class DbConnection;

// The jobs and the employees rules can belong to: active jobs, employees not
// deleted, each by code. The rule editors list them and an employee's job
// tells them whose values he inherits.
class RuleOwners
{
public:
    struct Owner
    {
        int id = 0;
        QString code;
        QString name;
        int jobId = 0; // employees only
        int status = 0; // employees only: 2 and above have left
    };

    void Load(DbConnection &db);
    const QList<Owner> &Jobs() const { return m_jobs; }
    // jobId 0: all employees.
    QList<Owner> Employees(int jobId = 0) const;
    // 0 for an employee not listed.
    int JobOf(int employeeId) const;

private:
    QList<Owner> m_jobs;
    QList<Owner> m_employees;
};

} // namespace quellix
