#pragma once

#include <QString>

namespace quellix {

class DbConnection;

// The shop's own record (UseCompany, one row) as the shop form edits it:
// the fields a person types. The server's shop id and the web account are
// not touched here.
class TDM_UseCompany
{
public:
    struct Shop
    {
        int id = 0;   // 0: no row yet, saving inserts one
        QString name, address, linkMan, linkTel, fax, email;
    };

    explicit TDM_UseCompany(DbConnection &db) : m_db(db) {}

    Shop Load();
    // Raises "名称不能为空！" for a name of blanks.
    void Save(Shop &shop);

private:
    DbConnection &m_db;
};

} // namespace quellix
