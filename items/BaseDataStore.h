#pragma once

#include <QList>
#include <QString>

namespace quellix {

class DbConnection;
class IUploadQueue;

// The entries of the code tree (table BaseData) as its editor and its tree
// frames read and write them: a list's top row, its entries, their counts,
// the proposal of an entry code, the uniqueness of codes and the saving of
// one entry with the upload of item categories and jobs.
class BaseDataStore
{
public:
    struct Entry
    {
        int id = 0;
        int parentId = 0;
        QString code;
        QString name;
        QString shortCode;
        int showNo = 0;
        bool stopped = false;
        int type = 2; // 1 system row, 2 the user's
        QString guid;
    };
    struct Counts
    {
        int all = 0;
        int active = 0;
        int stopped = 0;
    };

    BaseDataStore(DbConnection &db, IUploadQueue &uploads);
    BaseDataStore(const BaseDataStore &) = delete;
    BaseDataStore &operator=(const BaseDataStore &) = delete;

    // The active system top row of that name; false when there is none.
    bool FindTopRow(const QString &kind, Entry &top);
    // The entries under a row with a name, active ones or only the stopped
    // ones, by display order then code.
    QList<Entry> Entries(int parentId, bool stopped);
    // The active entries under the first top row of that name.
    QList<Entry> EntriesOfTopName(const QString &topName);
    Counts CountEntries(int parentId);
    // The row's name; empty when it does not exist.
    QString RowName(int id);
    // The row's value (a unit's caption); empty when it does not exist.
    QString RowValue(int id);
    // False when the row does not exist.
    bool LoadRow(int id, Entry &row);
    void SetStopped(int id, bool stopped);

    // The parent's code followed by the next number of its entries (at least
    // two digits), counted over the all-digit codes as numbers.
    QString ProposeCode(int parentId, const QString &parentCode);
    // True when another row (any but `exceptId`) holds the trimmed code.
    bool CodeUsed(const QString &code, int exceptId);

    // Stores the entry (a new one when its id is 0) and answers its id; an
    // item category or a job is queued for upload. Raises the editor's texts.
    int SaveRow(Entry &row, const QString &kindCaption);

private:
    DbConnection &m_db;
    IUploadQueue &m_uploads;
};

} // namespace quellix
