#pragma once

#include "core/data/MemTable.h"

#include <QString>

namespace quellix {

class DbConnection;

// The shop's SMS drafts (SMS_ContentDraft), kept for texts sent again and
// again.
class SMSContentDrafts
{
public:
    explicit SMSContentDrafts(DbConnection &db);
    SMSContentDrafts(const SMSContentDrafts &) = delete;
    SMSContentDrafts &operator=(const SMSContentDrafts &) = delete;

    // nID and sContent in the order they were written.
    void Open(MemTable &drafts);
    int Add(const QString &content);
    void Save(int id, const QString &content);
    void Delete(int id);

private:
    DbConnection &m_db;
};

} // namespace quellix
