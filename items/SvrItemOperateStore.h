#pragma once

namespace quellix {

class DbConnection;
class MemTable;

// The service steps of an item (table SvrItemOperate): the rows kept by the
// editor's steps frame until the item is saved, their rules and the write
// of added, changed and deleted steps together.
class SvrItemOperateStore
{
public:
    explicit SvrItemOperateStore(DbConnection &db);
    SvrItemOperateStore(const SvrItemOperateStore &) = delete;
    SvrItemOperateStore &operator=(const SvrItemOperateStore &) = delete;

    // Defines the table's fields, loads the item's steps by number and sets
    // the new-step defaults.
    void Load(MemTable &steps, int itemId);
    // Raises the first rule the current step breaks: a name, a rate 0-100.
    static void CheckStep(const MemTable &steps);
    // Posts a pending step, checks every step, numbers them for the item
    // and writes them in one transaction; an item id below 1 writes nothing.
    void SaveForItem(MemTable &steps, int itemId);

    // The step number as stored: trimmed, zero-padded to two digits, empty
    // when longer.
    static QString StepCode(const QString &text);

private:
    DbConnection &m_db;
};

} // namespace quellix
