#pragma once

#include "ExtraRecordCateStore.h"

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QString>

#include <functional>

namespace quellix {

class ICommonRemoteCall;

// The records of one owner in one category, a page of 25 at a time
// (dmd_Record: intID, dtmCreateTime and one value field "F" + field id per
// field), with the category's fields in position order. A record the editor
// posts is stored on the server at once.
class ExtraRecordPageStore
{
public:
    static constexpr int PageLines = 25;

    struct Field
    {
        int id = 0;
        int index = 0;
        int dataType = 0;
        QString name;
        QString labelName;
        QString items;
        QString unit;
        int listWidth = 0;
        bool listShow = false;
        int imageWidth = 0;
        int imageHeight = 0;
        QString valueField() const { return QStringLiteral("F") + QString::number(id); }
    };
    struct Controls
    {
        bool cateCombo = false;
        bool hasCatePage = false;
        bool append = false;
        bool modifyDelete = false;
        bool firstPrior = false;
        bool nextLast = false;
        QString pageText;
        QString countText;
    };

    ExtraRecordPageStore(ICommonRemoteCall &remote, int kind, int ownerId, std::function<QDateTime()> now);
    ExtraRecordPageStore(const ExtraRecordPageStore &) = delete;
    ExtraRecordPageStore &operator=(const ExtraRecordPageStore &) = delete;

    MemTable &Record() { return m_record; }
    const QList<ExtraRecordCateStore::CateEntry> &Entries() const { return m_entries; }
    int Selected() const { return m_selected; }
    int SelectedCateId() const { return m_selected >= 0 ? m_entries.at(m_selected).id : 0; }
    const QList<Field> &Fields() const { return m_fieldList; }
    int FormWidth() const { return m_formWidth; }
    int FormHeight() const { return m_formHeight; }
    int ColNumber() const { return m_colNumber; }
    int Page() const { return m_page; }
    int PageCount() const { return m_pageCount; }
    int RecordCount() const { return m_recordCount; }

    // Loads the categories and selects the start one: the first for 0, the
    // one of that id, none for an id not in the list.
    void LoadCateSet(int startId);
    // Selects an entry (-1 none), loads its fields and its first page.
    void SelectCate(int entry);
    void LoadPage();
    void GoToPage(int page);

    // A new record at the end, stamped with the business clock; the editor
    // fills and posts it. Raises when the category has no fields.
    void AppendRecord();
    void CheckHasFields() const;
    // After the editor saved an appended record: one more record, and the
    // list moves to the last page when the new record opened one.
    void RecordAppended();
    // Deletes the current record on the server and answers the pictures its
    // picture fields named, for the caller to delete from the image store.
    QStringList DeleteRecord();

    // The record document "ExtraRecord" (GB2312) of the current record.
    QDomDocument RecordDocument() const;
    // The value text a field of that type is sent as.
    static QString ValueText(int dataType, const QVariant &value);

    Controls UpdateControls() const;

private:
    void saveRecord();
    QDomDocument call(const QString &verb, const QString &params);

    ICommonRemoteCall &m_remote;
    int m_kind;
    int m_ownerId;
    std::function<QDateTime()> m_now;
    MemTable m_record;
    QList<ExtraRecordCateStore::CateEntry> m_entries;
    QList<Field> m_fieldList;
    int m_selected = -1;
    int m_formWidth = 400;
    int m_formHeight = 300;
    int m_colNumber = 2;
    int m_page = 0;
    int m_pageCount = 0;
    int m_recordCount = 0;
    bool m_loading = false;
};

} // namespace quellix
