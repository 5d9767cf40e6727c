/*
 * Holds one owner's records in a chosen category, a page at a time, in a table whose value columns
 * are built at run time from the category's field definitions. LoadCateSet fills the list that
 * SelectCate picks from; SelectCate then reads the definitions, rebuilds m_record and calls
 * LoadPage. Posting a row in m_record sends it to the server through the afterPost hook, so
 * m_loading is set whenever the code itself changes rows. Pages are counted from 0 inside and from
 * 1 in the text for display.
 */
#include "ExtraRecordPageStore.h"

#include "ExtraFieldItems.h"

#include "core/common/ICommonRemoteCall.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/Tvx_Tools.h"

#include <QScopeGuard>

namespace quellix {
namespace {

QDomElement pageSetAt(const QDomDocument &reply, const QString &path)
{
    return Tvx_XMLTools::GetNodeByPath(reply.documentElement(), path, false).firstChildElement(QStringLiteral("RecordSet"));
}

} // namespace

ExtraRecordPageStore::ExtraRecordPageStore(ICommonRemoteCall &remote, int kind, int ownerId, std::function<QDateTime()> now)
    : m_remote(remote), m_kind(kind), m_ownerId(ownerId), m_now(std::move(now))
{
    // These two columns must stay first and in this order: the lines below address them by number,
    // and SelectCate keeps exactly the first two when it changes category.
    m_record.setFields({ExtraRecordCateStore::NewField(QStringLiteral("intID"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("dtmCreateTime"), FieldType::DateTime)});
    m_record.fieldDef(1).displayLabel = QStringLiteral("记录时间");
    m_record.fieldDef(0).visible = false;
    m_record.open();
    m_record.onNewRecord = [this](MemTable &) { m_record.setValue(QStringLiteral("dtmCreateTime"), m_now()); };
    // A post by the user saves the record at once. Rows filled in from a reply are posted under
    // m_loading, or they would be sent straight back.
    m_record.afterPost = [this](MemTable &) {
        if (!m_loading)
            saveRecord();
    };
}

QDomDocument ExtraRecordPageStore::call(const QString &verb, const QString &params)
{
    return m_remote.CommonRemoteCall(verb, params, QString());
}

void ExtraRecordPageStore::LoadCateSet(int startId)
{
    m_entries.clear();
    m_selected = -1;
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Kind"), QString::number(m_kind));
    const QDomDocument reply = call(QStringLiteral("extrarecord_getcateset"), params);
    m_entries = ExtraRecordCateStore::CateSetEntries(reply);
    for (int i = 0; i < m_entries.size(); ++i)
        if ((startId == 0 && m_selected < 0) || m_entries.at(i).id == startId)
            m_selected = i;
}

void ExtraRecordPageStore::SelectCate(int entry)
{
    // Any index outside the list becomes -1. The table then keeps just its id and time columns,
    // and LoadPage empties it.
    m_selected = entry >= 0 && entry < m_entries.size() ? entry : -1;
    m_fieldList.clear();
    m_loading = true;
    const auto quiet = qScopeGuard([this] { m_loading = false; });
    // The table is closed while its columns are replaced and opened again only when all the new
    // ones are added.
    m_record.close();
    // The record time stays; the value fields of the previous category go.
    m_record.setFields(m_record.fields().mid(0, 2));
    if (m_selected >= 0) {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CateID"), QString::number(SelectedCateId()));
        const QDomDocument reply = call(QStringLiteral("extrarecord_loadcate"), params);
        MemTable base;
        base.setFields({ExtraRecordCateStore::NewField(QStringLiteral("intFormWidth"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("intFormHeight"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("intColNumber"), FieldType::Integer)});
        base.open();
        const QDomElement baseSet = pageSetAt(reply, QStringLiteral("CateInfo/Base"));
        if (!baseSet.isNull())
            Tvx_XMLTools::LoadDataSetFromXmlEx(baseSet, base, {}, QString(), true);
        base.first();
        // A reply without base data leaves the form sizes at their previous values. The column
        // count is raised to at least 1, so a 0 from the server becomes 1.
        if (!base.isEmpty()) {
            m_formWidth = base.asInteger(QStringLiteral("intFormWidth"));
            m_formHeight = base.asInteger(QStringLiteral("intFormHeight"));
            m_colNumber = std::max(1, base.asInteger(QStringLiteral("intColNumber")));
        }
        MemTable fields;
        const QDomElement fieldSet = pageSetAt(reply, QStringLiteral("CateInfo/FieldSet"));
        if (!fieldSet.isNull()) {
            // The columns come from the reply itself and not from a fixed list, so they must be
            // defined before the rows are loaded.
            Tvx_XMLTools::DefineFieldsFromXml(fieldSet, fields);
            Tvx_XMLTools::LoadDataSetFromXmlEx(fieldSet, fields, {}, QString(), true);
        }
        for (fields.first(); !fields.eof(); fields.next()) {
            Field f;
            f.id = fields.asInteger(QStringLiteral("intID"));
            f.index = fields.asInteger(QStringLiteral("intIndex"));
            // Position 0 marks a deleted field, which gets neither a column nor a place in the
            // saved document.
            if (f.index <= 0)
                continue;
            f.dataType = fields.asInteger(QStringLiteral("intDataType"));
            f.name = fields.asString(QStringLiteral("vhrName"));
            f.labelName = fields.asString(QStringLiteral("vhrLabelName"));
            f.items = fields.asString(QStringLiteral("vhrItems"));
            f.unit = fields.asString(QStringLiteral("vhrUnit"));
            f.listWidth = fields.asInteger(QStringLiteral("intListWidth"));
            f.listShow = fields.asInteger(QStringLiteral("bitListShow")) != 0;
            f.imageWidth = fields.asInteger(QStringLiteral("intImageWidth"));
            f.imageHeight = fields.asInteger(QStringLiteral("intImageHeight"));
            m_fieldList << f;
        }
        // The order by position sets the order of the columns and of the values in RecordDocument.
        // Fields with equal positions keep the order of the reply.
        std::stable_sort(m_fieldList.begin(), m_fieldList.end(), [](const Field &a, const Field &b) { return a.index < b.index; });
        for (const Field &f : std::as_const(m_fieldList)) {
            MemField value;
            value.name = f.valueField();
            switch (f.dataType) {
            case efNumber:
                value.type = FieldType::Float;
                break;
            case efDateTime:
                value.type = FieldType::DateTime;
                break;
            case efLongString:
            case efCheckList:
                value.type = FieldType::String;
                value.size = 255;
                break;
            // Short texts and images end up here. An image column holds only the picture's name,
            // as DeleteRecord shows.
            default:
                value.type = FieldType::String;
                value.size = 50;
            }
            value.displayLabel = f.labelName;
            value.visible = f.listShow;
            m_record.addField(value);
        }
    }
    m_record.open();
    m_page = 0;
    // The rebuild is over, and LoadPage sets and clears the flag for its own work. The guard above
    // covers a throw before this point.
    m_loading = false;
    LoadPage();
}

void ExtraRecordPageStore::LoadPage()
{
    // Without a category there is nothing to ask for, so the counters and rows are cleared without
    // a call.
    if (m_selected < 0) {
        m_page = 0;
        m_pageCount = 0;
        m_recordCount = 0;
        m_record.emptyTable();
        return;
    }
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("OwnerID"), QString::number(m_ownerId));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CateID"), QString::number(SelectedCateId()));
    // The server is given a record offset, not a page number: with 20 lines to a page, page 2 (the
    // third) starts at 40.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("StartIndex"), QString::number(m_page * PageLines));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("PageLines"), QString::number(PageLines));
    // The table is emptied only after this call returns, so the rows on show survive if it throws.
    const QDomDocument reply = call(QStringLiteral("extrarecord_getpageinfo"), params);
    m_recordCount = reply.documentElement().attribute(QStringLiteral("RecordCount")).toInt();
    m_pageCount = int(Tvx_Tools::CeilDiv(m_recordCount, PageLines));
    m_loading = true;
    // Turns saving on posts and the controls back on even if reading the rows fails.
    const auto quiet = qScopeGuard([this] {
        m_loading = false;
        m_record.enableControls();
    });
    m_record.disableControls();
    m_record.emptyTable();
    const QDomElement set = pageSetAt(reply, QStringLiteral("PageInfo"));
    if (!set.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(set, m_record, {}, QString(), true);
    m_record.first();
}

void ExtraRecordPageStore::GoToPage(int page)
{
    // Keeps the page within those counted by the last reply. With no pages the upper bound would
    // be -1, so it is raised to 0 and page 0 is loaded. Of 3 pages, a request for 7 gives 2.
    m_page = std::clamp(page, 0, std::max(0, m_pageCount - 1));
    LoadPage();
}

void ExtraRecordPageStore::CheckHasFields() const
{
    // The list is also empty when the fields of the category are all deleted, or when no category
    // is selected.
    if (m_fieldList.isEmpty())
        throw Exception(QStringLiteral("该附属记录种类尚未定义有效的字段"));
}

void ExtraRecordPageStore::AppendRecord()
{
    CheckHasFields();
    m_record.append();
}

void ExtraRecordPageStore::RecordAppended()
{
    ++m_recordCount;
    m_pageCount = int(Tvx_Tools::CeilDiv(m_recordCount, PageLines));
    // The new record counts on the last page, so that page is loaded unless it is already shown.
    // With 20 lines to a page, a 41st record makes 3 pages, and from page 0 the view jumps to page
    // 2.
    if (m_pageCount != m_page + 1) {
        m_page = m_pageCount - 1;
        LoadPage();
    }
}

QStringList ExtraRecordPageStore::DeleteRecord()
{
    if (m_record.isEmpty())
        return {};
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("RecordID"), m_record.asString(QStringLiteral("intID")));
    // The server deletes first; if the call throws, the row and the counts stay as they were.
    call(QStringLiteral("extrarecord_deleterecord"), params);
    // The picture names have to be read before the row is removed. They are returned because this
    // method does not delete the pictures themselves.
    QStringList pictures;
    for (const Field &f : std::as_const(m_fieldList)) {
        const QString name = m_record.asString(f.valueField());
        if (f.dataType == efImage && !name.isEmpty())
            pictures << name;
    }
    m_loading = true;
    m_record.remove();
    m_loading = false;
    --m_recordCount;
    m_pageCount = int(Tvx_Tools::CeilDiv(m_recordCount, PageLines));
    // When the last row of a page is gone, the page before it is loaded. On page 0 the table just
    // stays empty.
    if (m_record.isEmpty() && m_page > 0) {
        --m_page;
        LoadPage();
    }
    return pictures;
}

QString ExtraRecordPageStore::ValueText(int dataType, const QVariant &value)
{
    // A value that was never set or was cleared becomes an empty text, so its field is still sent.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (dataType) {
    // Fifteen digits hide the rounding of binary fractions: the sum of 0.1 and 0.2 is written as
    // 0.3.
    case efNumber:
        // One decimal form every server reads, whatever the workstation's locale.
        return QString::number(value.toDouble(), 'g', 15);
    case efDateTime: {
        const QDateTime at = value.toDateTime();
        // A time of exactly midnight is taken as a plain date and left out of the text.
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                        : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

QDomDocument ExtraRecordPageStore::RecordDocument() const
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("ExtraRecord"), QStringLiteral("GB2312"));
    QDomElement root = doc.documentElement();
    // Sorts the field types into the four groups of the document; check lists and images travel
    // with the short texts. A type listed in no group is not sent, so a new field type needs a
    // place here.
    const struct
    {
        const char *name;
        QList<int> types;
    } groups[] = {{"FShortString", {efShortString, efCheckList, efImage}},
                  {"FNumber", {efNumber}},
                  {"FDateTime", {efDateTime}},
                  {"FLongString", {efLongString}}};
    for (const auto &group : groups) {
        // The element is written even when no field falls into its group, so the document has the
        // same four children for every category.
        QDomElement child = root.appendChild(doc.createElement(QString::fromLatin1(group.name))).toElement();
        for (const Field &f : m_fieldList) {
            if (!group.types.contains(f.dataType))
                continue;
            QDomElement record = doc.createElement(QStringLiteral("Record"));
            record.setAttribute(QStringLiteral("FieldID"), f.id);
            record.setAttribute(QStringLiteral("Value"), ValueText(f.dataType, m_record.value(f.valueField())));
            child.appendChild(record);
        }
    }
    return doc;
}

void ExtraRecordPageStore::saveRecord()
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("RecordID"), QString::number(m_record.asInteger(QStringLiteral("intID"))));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("OwnerID"), QString::number(m_ownerId));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CateID"), QString::number(SelectedCateId()));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("ExtraRecord"), RecordDocument().toString(-1));
    const QDomDocument reply = call(QStringLiteral("extrarecord_saverecord"), params);
    // The edit and post below would fire afterPost again. Without the flag that would call
    // saveRecord once more, and so on without end.
    m_loading = true;
    const auto quiet = qScopeGuard([this] { m_loading = false; });
    m_record.edit();
    // The id in the reply is stored in the row, so that a later edit or DeleteRecord addresses
    // this same record.
    m_record.setValue(QStringLiteral("intID"), reply.documentElement().attribute(QStringLiteral("RecordID")).toInt());
    m_record.post();
}

ExtraRecordPageStore::Controls ExtraRecordPageStore::UpdateControls() const
{
    Controls c;
    const bool cates = !m_entries.isEmpty();
    c.cateCombo = cates;
    c.hasCatePage = cates;
    c.append = cates;
    c.modifyDelete = cates && !m_record.isEmpty();
    c.firstPrior = cates && m_page > 0;
    // With no pages the bound is -1, so the test fails on page 0 as well. On the last of 3 pages,
    // m_page is 2 and nothing follows.
    c.nextLast = cates && m_page < m_pageCount - 1;
    c.pageText = cates ? QStringLiteral("%1/%2").arg(m_page + 1).arg(m_pageCount) : QStringLiteral("0/0");
    c.countText = cates ? QString::number(m_recordCount) : QStringLiteral("0");
    return c;
}

} // namespace quellix
