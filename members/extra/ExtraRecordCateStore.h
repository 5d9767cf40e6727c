#pragma once

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QString>

#include <functional>

namespace quellix {

class ICommonRemoteCall;

// What the category manager edits: the category list of one owner kind, the
// category being edited (dmd_CateBase, one row) and its fields (dmd_Fields,
// deleted ones kept with position 0 until the save sends them). Categories
// live on the server; nothing here is stored locally.
class ExtraRecordCateStore
{
public:
    // One entry of the category list; a new, unsaved category has no id.
    struct CateEntry
    {
        int id = 0;
        bool hasId = false;
        QString text;
    };
    // Which actions the manager offers now.
    struct Buttons
    {
        bool newCate = false;
        bool deleteCate = false;
        bool saveCate = false;
        bool cancelChanges = false;
        bool cateCombo = false;
        bool newField = false;
        bool editField = false;
        bool deleteField = false;
        bool moveUp = false;
        bool moveDown = false;
        bool cateEdits = false;
        bool globalCheck = false;
    };

    // `kind` 1 the shop's own records, 2 member records; `now` is the
    // business clock.
    ExtraRecordCateStore(ICommonRemoteCall &remote, int kind, std::function<QDateTime()> now);
    ExtraRecordCateStore(const ExtraRecordCateStore &) = delete;
    ExtraRecordCateStore &operator=(const ExtraRecordCateStore &) = delete;

    MemTable &CateBase() { return m_cateBase; }
    MemTable &Fields() { return m_fields; }
    const QList<CateEntry> &Entries() const { return m_entries; }
    int Selected() const { return m_selected; }
    bool IsHeadShop() const { return m_isHeadShop; }
    bool Modified() const { return m_modified; }
    bool Changed() const { return m_changed; }
    bool CanModify() const;

    // Reloads the list from the server and selects the entry of that id; a
    // new category being edited keeps its entry (without id) and stays
    // selected. Answers the selected entry, -1 for none.
    int LoadCateSet(int selectId);
    // Selects an entry (-1 for none) and loads its category.
    void SelectCate(int entry);
    // Starts a new category of that name (trimmed); raises the check texts.
    void CheckNewCateName(const QString &name);
    // Posts the category (with the chain-wide mark) and sends it with every
    // field row; takes back the ids the server gave.
    void SaveCate(bool isGlobal);
    // Deletes the selected category on the server and selects the first entry.
    void DeleteCate();
    // Drops unsaved changes of the selected category.
    void ReloadCate();

    // Field editing; the manager's dialog posts or cancels the row.
    void AppendField();
    void EditField();
    // Drops the current field's pending change; a new field gives its
    // position back.
    void CancelField();
    // Sets the current field's type and what follows from it.
    void SetFieldType(int dataType);
    // Sets the current field's name and copies it into its label.
    void SetFieldName(const QString &name);
    // Hides the current field (position 0) and closes the gap.
    void DeleteField();
    void MoveField(bool up);
    int VisibleFieldCount() const;

    Buttons UpdateButtons() const;

    // The category document "CateInfo" (GB2312) of the current rows.
    QDomDocument CateDocument();
    // A field of the in-memory tables here and of the record page.
    static MemField NewField(const QString &name, FieldType type, int size = 0);
    // The entries of an "extrarecord_getcateset" reply, in its order.
    static QList<CateEntry> CateSetEntries(const QDomDocument &reply);
    // The text shown for a list entry.
    static QString EntryText(const QString &code, const QString &name, bool isGlobal);

private:
    void defineTables();
    void newCateRow();
    void cateBeforePost();
    void fieldsBeforePost();
    void newFieldRow();
    void loadCate();
    void startNewCate(const QString &name);
    QDomDocument call(const QString &verb, const QString &params);
    void fieldsByIndex();

    ICommonRemoteCall &m_remote;
    int m_kind;
    std::function<QDateTime()> m_now;
    MemTable m_cateBase;
    MemTable m_fields;
    QList<CateEntry> m_entries;
    int m_selected = -1;
    bool m_isHeadShop = false;
    bool m_modified = false;
    bool m_changed = false;
    bool m_loading = false;
    int m_maxIndex = 0;
    int m_nextNewId = 0;
    int m_nextRecId = 0;
    QString m_pendingName;
};

} // namespace quellix
