#pragma once

#include "core/sys/DbQuerySource.h"
#include "stock/IStockOperator.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace quellix {

class DbConnection;
class MemTable;

// The suppliers (Material_Company): the list of those in use or those
// disabled, one supplier's record, the checks before saving, saving,
// deleting and switching in and out of use. The supplier windows call it.
class MaterialCompanyStore
{
public:
    struct Company
    {
        int id = 0;
        QString code, name, address, linkMan, linkTel, principal, principalTel, bankNo, postCode, fax, remark;
        int showNo = 0;
        int status = 0;   // 0 in use, 1 disabled
    };

    // The operator's code rule numbers new suppliers.
    MaterialCompanyStore(DbConnection &db, IStockOperator &op);

    // What the supplier list's filter dialog runs on.
    IQuerySource &QuerySource() { return m_querySource; }

    // The suppliers in use, or the disabled ones, with a further condition
    // (" and ..." with a "?" for each value).
    void Load(MemTable &rows, bool disabled, const QString &condition = QString(), const QVariantList &params = {});
    // " And vhrCode Like ? And vhrName Like ?" for what was typed.
    static QString QuickFindCondition(const QString &code, const QString &name, QVariantList &params);
    bool Get(int id, Company &company);
    // The next code after the largest code that begins with a digit.
    QString NewCode();
    // Empty when the supplier may be saved, else the refusal; `field` 0 code, 1 name.
    QString Check(const Company &company, int &field);
    // Answers the id; raises a database error.
    int Save(Company &company);
    bool Delete(int id);
    void SetStatus(int id, int status);

private:
    DbConnection &m_db;
    DbQuerySource m_querySource{m_db};
    IStockOperator &m_op;
};

} // namespace quellix
