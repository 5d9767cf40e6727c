/*
 * Holds one category and its field definitions in two in-memory tables, edits them and exchanges
 * them with the server as XML. LoadCateSet fills the entry list, SelectCate loads one entry into
 * the tables, table hooks set defaults and check limits, and SaveCate sends the rows and writes
 * back the ids from the reply. m_modified records unsaved edits and drives UpdateButtons, while
 * m_loading mutes change tracking and the field checks when the code itself fills the tables.
 * Deleted fields stay as rows hidden by a filter until a save, so code that must reach them lifts
 * the filter through AllFieldRows.
 */
#include "ExtraRecordCateStore.h"

#include "ExtraFieldItems.h"

#include "core/common/ICommonRemoteCall.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QScopeGuard>

namespace quellix {
namespace {

// While alive, every field row is reachable, the hidden deleted ones too.
class AllFieldRows
{
public:
    explicit AllFieldRows(MemTable &fields) : m_fields(fields) { m_fields.setFilter({}); }
    // Restoring the filter in the destructor puts it back on a throw as well, so deleted rows
    // cannot stay visible after an error. The table must outlive this object.
    ~AllFieldRows() { m_fields.setFilter(visibleField); }
    AllFieldRows(const AllFieldRows &) = delete;
    AllFieldRows &operator=(const AllFieldRows &) = delete;

    // Position 0 marks a deleted field; the positions in use start at 1.
    static bool visibleField(const MemRow &row) { return row.value(QStringLiteral("intIndex")).toInt() > 0; }

private:
    MemTable &m_fields;
};

// Cuts at the first colon, so "A01:Hair" gives "Hair" and later colons stay in the name. A text
// without a colon comes back whole.
QString nameAfterColon(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.mid(colon + 1);
}

// Gives a null element when the path or its RecordSet is absent; callers test for that and then
// leave their table empty.
QDomElement recordSetAt(const QDomDocument &reply, const QString &path)
{
    return Tvx_XMLTools::GetNodeByPath(reply.documentElement(), path, false).firstChildElement(QStringLiteral("RecordSet"));
}

} // namespace

ExtraRecordCateStore::ExtraRecordCateStore(ICommonRemoteCall &remote, int kind, std::function<QDateTime()> now)
    : m_remote(remote), m_kind(kind), m_now(std::move(now))
{
    // The tables are defined and opened before the hooks are attached. The hooks capture this,
    // which is why the class cannot be copied.
    defineTables();
    m_cateBase.onNewRecord = [this](MemTable &) { newCateRow(); };
    m_cateBase.beforePost = [this](MemTable &) { cateBeforePost(); };
    m_fields.onNewRecord = [this](MemTable &) { newFieldRow(); };
    m_fields.beforePost = [this](MemTable &) { fieldsBeforePost(); };
    // A field counts as changed only once its row is posted, so opening a field for editing and
    // cancelling it does not mark the category modified.
    m_fields.afterPost = [this](MemTable &) {
        if (!m_loading)
            m_modified = true;
    };
    // The category row, unlike a field, counts as changed as soon as it enters an editing state,
    // before any post. loadCate and the end of SaveCate set m_loading to keep their own edits out
    // of this.
    QObject::connect(&m_cateBase, &MemTable::stateChanged, [this] {
        if (!m_loading && m_cateBase.isEditing())
            m_modified = true;
    });
}

void ExtraRecordCateStore::defineTables()
{
    m_cateBase.setFields({ExtraRecordCateStore::NewField(QStringLiteral("intID"), FieldType::Integer),
                          ExtraRecordCateStore::NewField(QStringLiteral("vhrCode"), FieldType::String, 10),
                          ExtraRecordCateStore::NewField(QStringLiteral("vhrName"), FieldType::String, 50),
                          ExtraRecordCateStore::NewField(QStringLiteral("dtmCreateTime"), FieldType::DateTime),
                          ExtraRecordCateStore::NewField(QStringLiteral("intFormWidth"), FieldType::Integer),
                          ExtraRecordCateStore::NewField(QStringLiteral("intFormHeight"), FieldType::Integer),
                          ExtraRecordCateStore::NewField(QStringLiteral("intColNumber"), FieldType::Integer),
                          ExtraRecordCateStore::NewField(QStringLiteral("intIsGlobal"), FieldType::Integer),
                          ExtraRecordCateStore::NewField(QStringLiteral("intCanModify"), FieldType::Integer)});
    // RecId is a number given on this side, by loadCate or newFieldRow. It identifies a row while
    // intID is still provisional and intIndex is changing.
    m_fields.setFields({ExtraRecordCateStore::NewField(QStringLiteral("intID"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("intIndex"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("intDataType"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("vhrName"), FieldType::String, 50),
                        ExtraRecordCateStore::NewField(QStringLiteral("vhrLabelName"), FieldType::String, 50),
                        ExtraRecordCateStore::NewField(QStringLiteral("vhrItems"), FieldType::String, 255),
                        ExtraRecordCateStore::NewField(QStringLiteral("intKeyMax"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("intListWidth"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("bitListShow"), FieldType::Boolean),
                        ExtraRecordCateStore::NewField(QStringLiteral("vhrUnit"), FieldType::String, 10),
                        ExtraRecordCateStore::NewField(QStringLiteral("intImageWidth"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("intImageHeight"), FieldType::Integer),
                        ExtraRecordCateStore::NewField(QStringLiteral("RecId"), FieldType::Integer)});
    m_cateBase.open();
    m_fields.open();
    // loadCate closes and reopens this table without setting the sort and filter again, so it
    // relies on both staying in force.
    m_fields.setSort(QStringLiteral("intIndex"));
    m_fields.setFilter(AllFieldRows::visibleField);
}

QDomDocument ExtraRecordCateStore::call(const QString &verb, const QString &params)
{
    return m_remote.CommonRemoteCall(verb, params, QString());
}

bool ExtraRecordCateStore::CanModify() const
{
    return !m_cateBase.isEmpty() && m_cateBase.asInteger(QStringLiteral("intCanModify")) != 0;
}

// Builds "A01:Hair", or "A01:Hair(公)" for a chain-wide category. nameAfterColon takes this text
// apart again, so the colon has to stay between code and name.
QString ExtraRecordCateStore::EntryText(const QString &code, const QString &name, bool isGlobal)
{
    return code + QLatin1Char(':') + name + (isGlobal ? QStringLiteral("(公)") : QString());
}

MemField ExtraRecordCateStore::NewField(const QString &name, FieldType type, int size)
{
    MemField field;
    field.name = name;
    field.type = type;
    field.size = size;
    return field;
}

QList<ExtraRecordCateStore::CateEntry> ExtraRecordCateStore::CateSetEntries(const QDomDocument &reply)
{
    // Reads the reply through a table of its own, so the method touches no store state and can
    // stay static; ExtraRecordPageStore uses it too. A reply without a RecordSet gives an empty
    // list.
    MemTable set;
    set.setFields({ExtraRecordCateStore::NewField(QStringLiteral("intID"), FieldType::Integer), ExtraRecordCateStore::NewField(QStringLiteral("vhrCode"), FieldType::String, 50),
                   ExtraRecordCateStore::NewField(QStringLiteral("vhrName"), FieldType::String, 50),
                   ExtraRecordCateStore::NewField(QStringLiteral("intIsGlobal"), FieldType::Integer)});
    set.open();
    const QDomElement records = recordSetAt(reply, QStringLiteral("CateSet"));
    if (!records.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(records, set, {}, QString(), true);
    QList<CateEntry> entries;
    for (set.first(); !set.eof(); set.next())
        entries << CateEntry{set.asInteger(QStringLiteral("intID")), true,
                             EntryText(set.asString(QStringLiteral("vhrCode")), set.asString(QStringLiteral("vhrName")),
                                       set.asInteger(QStringLiteral("intIsGlobal")) != 0)};
    return entries;
}

int ExtraRecordCateStore::LoadCateSet(int selectId)
{
    m_entries.clear();
    m_selected = -1;
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Kind"), QString::number(m_kind));
    const QDomDocument reply = call(QStringLiteral("extrarecord_getcateset"), params);
    m_isHeadShop = reply.documentElement().attribute(QStringLiteral("IsHeadShop")).toInt() != 0;
    // Entries from the reply replace the whole list, so an unsaved category has to be added again
    // below.
    m_entries = CateSetEntries(reply);
    // An id of 0 asks for no selection, and an id not in the list leaves m_selected at -1.
    for (int i = 0; i < m_entries.size(); ++i)
        if (selectId != 0 && m_entries.at(i).id == selectId)
            m_selected = i;
    // A negative intID marks a category that was never saved (newCateRow writes -1). Its entry
    // goes to the end of the list and takes the selection, even if selectId matched another entry.
    if (!m_cateBase.isEmpty() && m_cateBase.asInteger(QStringLiteral("intID")) < 0) {
        m_entries << CateEntry{0, false,
                               QStringLiteral("%1:%2").arg(m_cateBase.asString(QStringLiteral("vhrCode")),
                                                           m_cateBase.asString(QStringLiteral("vhrName")))};
        m_selected = int(m_entries.size()) - 1;
    }
    return m_selected;
}

void ExtraRecordCateStore::SelectCate(int entry)
{
    // Any index outside the list becomes -1, for which loadCate just empties both tables.
    // m_selected must be set first, because loadCate reads it.
    m_selected = entry >= 0 && entry < m_entries.size() ? entry : -1;
    loadCate();
}

void ExtraRecordCateStore::loadCate()
{
    // Keeps the rows filled in below from counting as the user's changes. The guard clears the
    // flag on every way out, including a throw from the server call.
    m_loading = true;
    const auto quiet = qScopeGuard([this] { m_loading = false; });
    m_cateBase.close();
    m_cateBase.open();
    m_fields.close();
    m_fields.open();
    m_maxIndex = 0;
    if (m_selected < 0) {
        m_modified = false;
        return;
    }
    const CateEntry &entry = m_entries.at(m_selected);
    // An entry without an id has nothing to fetch, so its row is built afresh under the name in
    // its text. Loading mode ends first, because a new category counts as modified.
    if (!entry.hasId) {
        m_loading = false;
        startNewCate(nameAfterColon(entry.text));
        return;
    }
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CateID"), QString::number(entry.id));
    const QDomDocument reply = call(QStringLiteral("extrarecord_loadcate"), params);
    const QDomElement base = recordSetAt(reply, QStringLiteral("CateInfo/Base"));
    if (!base.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(base, m_cateBase, {}, QString(), true);
    m_cateBase.first();
    const QDomElement fields = recordSetAt(reply, QStringLiteral("CateInfo/FieldSet"));
    if (!fields.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(fields, m_fields, {}, QString(), true);
    {
        // The loop must see rows at position 0 too, since each row needs a RecId before a save can
        // match it with the reply. m_loading lets these posts pass without the field checks.
        AllFieldRows all(m_fields);
        for (m_fields.first(); !m_fields.eof(); m_fields.next()) {
            m_fields.edit();
            // The counter runs on across loads, so a number is not used twice within one store.
            // Writing RecId does not disturb the loop, as the table is sorted by intIndex.
            m_fields.setValue(QStringLiteral("RecId"), ++m_nextRecId);
            m_fields.post();
            // Remembers the highest position loaded, so that a field added later goes behind it:
            // with positions 1, 2 and 3, newFieldRow gives 4.
            m_maxIndex = std::max(m_maxIndex, m_fields.asInteger(QStringLiteral("intIndex")));
        }
    }
    m_fields.first();
    m_modified = false;
}

void ExtraRecordCateStore::startNewCate(const QString &name)
{
    // append() runs newCateRow through its hook, and that asks the server for a code. The server
    // must therefore be reachable even to start a category.
    m_cateBase.append();
    m_cateBase.setValue(QStringLiteral("vhrName"), name);
    // This post goes through cateBeforePost, whose limits the defaults from newCateRow satisfy.
    // Editing resumes at once, so the row is left open for the user.
    m_cateBase.post();
    m_cateBase.edit();
    m_modified = true;
}

void ExtraRecordCateStore::CheckNewCateName(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("尚未指定新种类的名称"));
    for (const CateEntry &entry : std::as_const(m_entries)) {
        // A chain-wide entry ends in "(公)", so it only clashes with a name
        // that ends so too.
        if (nameAfterColon(entry.text) == name)
            throw Exception(QStringLiteral("已存在同名的种类"));
    }
    // Remembers the saved category that was selected, so it can be reloaded if the attempt fails.
    // 0 means there is none to go back to.
    const int keep = m_selected >= 0 && m_entries.at(m_selected).hasId ? m_entries.at(m_selected).id : 0;
    m_cateBase.close();
    m_cateBase.open();
    m_fields.close();
    m_fields.open();
    m_maxIndex = 0;
    try {
        startNewCate(name);
        // Posts the row before the list is reloaded, because LoadCateSet reads its code and name
        // to build the entry for the new category. Editing then resumes for the user.
        m_cateBase.post();
        LoadCateSet(0);
        m_cateBase.edit();
        m_modified = true;
    } catch (...) {
        // The list stays as it was before the attempt.
        m_cateBase.cancel();
        m_cateBase.close();
        m_cateBase.open();
        m_modified = false;
        // Reloading the list drops the entry of the failed category, and loadCate refills the
        // tables that were emptied above. The first error is then passed on to the caller.
        if (keep != 0) {
            LoadCateSet(keep);
            loadCate();
        }
        throw;
    }
}

void ExtraRecordCateStore::newCateRow()
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Kind"), QString::number(m_kind));
    const QDomDocument reply = call(QStringLiteral("extrarecord_newcatecode"), params);
    // -1 stands in until the server gives a real id: LoadCateSet recognises an unsaved category by
    // a value below 0, SaveCate by one below 1.
    m_cateBase.setValue(QStringLiteral("intID"), -1);
    m_cateBase.setValue(QStringLiteral("vhrCode"), reply.documentElement().attribute(QStringLiteral("NewCode")));
    m_cateBase.setValue(QStringLiteral("dtmCreateTime"), m_now());
    // These values have to satisfy cateBeforePost (at least 300 wide, 200 high and 1 column),
    // since startNewCate posts the row straight away.
    m_cateBase.setValue(QStringLiteral("intFormWidth"), 400);
    m_cateBase.setValue(QStringLiteral("intFormHeight"), 300);
    m_cateBase.setValue(QStringLiteral("intColNumber"), 2);
    m_cateBase.setValue(QStringLiteral("intIsGlobal"), 0);
    m_cateBase.setValue(QStringLiteral("intCanModify"), 1);
}

// SaveCate posts the row before it calls the server, so a category outside these limits is not
// sent. The limits themselves pass: 300 by 200 with 1 column is valid. There is no m_loading test,
// so the post that stores the server's id is checked as well.
void ExtraRecordCateStore::cateBeforePost()
{
    if (m_cateBase.asString(QStringLiteral("vhrName")).trimmed().isEmpty())
        throw Exception(QStringLiteral("种类名称不能为空"));
    if (m_cateBase.asInteger(QStringLiteral("intFormWidth")) < 300)
        throw Exception(QStringLiteral("编辑窗口的宽度不能小于 300"));
    if (m_cateBase.asInteger(QStringLiteral("intFormHeight")) < 200)
        throw Exception(QStringLiteral("编辑窗口的高度不能小于 200"));
    if (m_cateBase.asInteger(QStringLiteral("intColNumber")) < 1)
        throw Exception(QStringLiteral("编辑栏列数不能小于1"));
}

void ExtraRecordCateStore::newFieldRow()
{
    // Counts down from -1, so new fields get -1, -2 and so on. They stay distinct from each other
    // and from the ids of 1 and above that SaveCate accepts from the server.
    m_fields.setValue(QStringLiteral("intID"), --m_nextNewId);
    m_fields.setValue(QStringLiteral("intIndex"), ++m_maxIndex);
    // 120 by 90 is the smallest image fieldsBeforePost accepts, so a field later switched to an
    // image passes without its size being set.
    m_fields.setValue(QStringLiteral("intImageWidth"), 120);
    m_fields.setValue(QStringLiteral("intImageHeight"), 90);
    m_fields.setValue(QStringLiteral("intKeyMax"), 0);
    m_fields.setValue(QStringLiteral("RecId"), ++m_nextRecId);
    SetFieldType(efShortString);
}

void ExtraRecordCateStore::SetFieldType(int dataType)
{
    m_fields.setValue(QStringLiteral("intDataType"), dataType);
    // During a load the width, unit and list mark come from the server, and the defaults must not
    // overwrite them. Otherwise each change of type resets all three: a number gets width 5 and is
    // shown, a long text gets width 50 and is not shown.
    if (m_loading)
        return;
    m_fields.setValue(QStringLiteral("intListWidth"), ExtraFieldItems::DefaultListWidth(dataType));
    m_fields.setValue(QStringLiteral("vhrUnit"), QVariant());
    m_fields.setValue(QStringLiteral("bitListShow"), ExtraFieldItems::DefaultListShow(dataType));
}

void ExtraRecordCateStore::SetFieldName(const QString &name)
{
    m_fields.setValue(QStringLiteral("vhrName"), name);
    m_fields.setValue(QStringLiteral("vhrLabelName"), name);
}

void ExtraRecordCateStore::fieldsBeforePost()
{
    // Rows being loaded, or given their id after a save, are accepted as they are. The posts in
    // DeleteField and MoveField are checked like those of the user.
    if (m_loading)
        return;
    const int type = m_fields.asInteger(QStringLiteral("intDataType"));
    if (m_fields.asString(QStringLiteral("vhrName")).trimmed().isEmpty())
        throw Exception(QStringLiteral("字段名称不能为空"));
    if (m_fields.asString(QStringLiteral("vhrLabelName")).trimmed().isEmpty())
        throw Exception(QStringLiteral("字段列表名不能为空"));
    if (type == efShortString && m_fields.asInteger(QStringLiteral("intListWidth")) <= 0)
        throw Exception(QStringLiteral("列表宽度数值无效"));
    if (type == efCheckList && m_fields.asString(QStringLiteral("vhrItems")).isEmpty())
        throw Exception(QStringLiteral("复选字段必须设置项目"));
    // Both ends of the ranges are allowed: 120 to 400 wide and 90 to 400 high. Other field types
    // keep their image size unchecked.
    if (type == efImage) {
        const int width = m_fields.asInteger(QStringLiteral("intImageWidth"));
        const int height = m_fields.asInteger(QStringLiteral("intImageHeight"));
        if (width < 120)
            throw Exception(QStringLiteral("图片宽度不能小于 120 像素"));
        if (width > 400)
            throw Exception(QStringLiteral("图片宽度不能大于 400 像素"));
        if (height < 90)
            throw Exception(QStringLiteral("图片高度不能小于 90 像素"));
        if (height > 400)
            throw Exception(QStringLiteral("图片高度不能大于 400 像素"));
    }
}

void ExtraRecordCateStore::AppendField()
{
    m_fields.append();
}

void ExtraRecordCateStore::EditField()
{
    m_fields.edit();
}

void ExtraRecordCateStore::CancelField()
{
    // The state has to be read before cancel() ends it. Only a new row took a number from
    // m_maxIndex, so cancelling an edit of an existing field leaves the counter alone.
    if (m_fields.state() == MemTable::State::Insert && m_maxIndex > 0)
        --m_maxIndex;
    m_fields.cancel();
}

int ExtraRecordCateStore::VisibleFieldCount() const
{
    return m_fields.rowCount();
}

void ExtraRecordCateStore::DeleteField()
{
    const int p = m_fields.isEmpty() ? 0 : m_fields.asInteger(QStringLiteral("intIndex"));
    if (p <= 0)
        return;
    m_fields.edit();
    // Position 0 hides the row but keeps it, so that CateDocument can still tell the server about
    // it. SaveCate removes the row when the reply gives it an id below 1.
    m_fields.setValue(QStringLiteral("intIndex"), 0);
    m_fields.post();
    // Positions stay without gaps: every later field moves up by one.
    for (int row = 0; row < m_fields.rowCount(); ++row) {
        // Walks by row number while positions change. Lowering each later position by one keeps
        // the sort order: after deleting 2 from 1, 2, 3, 4, the rows 1, 3, 4 become 1, 2, 3 and no
        // row moves under the loop.
        m_fields.moveTo(row);
        const int index = m_fields.asInteger(QStringLiteral("intIndex"));
        if (index > p) {
            m_fields.edit();
            m_fields.setValue(QStringLiteral("intIndex"), index - 1);
            m_fields.post();
        }
    }
    // Puts the cursor on the field before the deleted one: deleting 4 selects 3. For 1 or 2 that
    // is simply the first row, which also covers an empty table.
    if (p < 3)
        m_fields.first();
    else if (!m_fields.locate(QStringLiteral("intIndex"), p - 1))
        throw Exception(QStringLiteral("删除操作失败"));
}

void ExtraRecordCateStore::MoveField(bool up)
{
    if (m_fields.isEmpty())
        return;
    const int p = m_fields.asInteger(QStringLiteral("intIndex"));
    const int q = up ? p - 1 : p + 1;
    // The first field cannot move up nor the last one down; such a call changes nothing.
    if (q < 1 || q > VisibleFieldCount())
        return;
    // After the first post below, both rows hold position p, so a position no longer finds the
    // moved field. RecId still does.
    const int recId = m_fields.asInteger(QStringLiteral("RecId"));
    if (!m_fields.locate(QStringLiteral("intIndex"), q))
        return;
    m_fields.edit();
    m_fields.setValue(QStringLiteral("intIndex"), p);
    m_fields.post();
    m_fields.locate(QStringLiteral("RecId"), recId);
    m_fields.edit();
    m_fields.setValue(QStringLiteral("intIndex"), q);
    m_fields.post();
    // Posting a new position can re-sort the table, so the cursor is set on the moved field once
    // more. Moving position 3 up thus ends on the same field at position 2.
    m_fields.locate(QStringLiteral("RecId"), recId);
}

QDomDocument ExtraRecordCateStore::CateDocument()
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("CateInfo"), QStringLiteral("GB2312"));
    QDomElement root = doc.documentElement();
    RecordSetWriteOptions options;
    options.nullMarkers = true;
    Tvx_XMLTools::SaveDataSetToXml(root.appendChild(doc.createElement(QStringLiteral("Base"))), m_cateBase, options);
    // Deleted fields must be in the document, since their position 0 is what tells the server
    // about them. The filter comes back when the method returns.
    AllFieldRows all(m_fields);
    // Writing the rows out moves the cursor, so the current row is marked and restored; -1 means
    // there was none.
    const qint64 keep = m_fields.isEmpty() ? -1 : m_fields.bookmark();
    Tvx_XMLTools::SaveDataSetToXml(root.appendChild(doc.createElement(QStringLiteral("FieldSet"))), m_fields, options);
    if (keep >= 0)
        m_fields.gotoBookmark(keep);
    return doc;
}

void ExtraRecordCateStore::SaveCate(bool isGlobal)
{
    m_cateBase.disableControls();
    m_fields.disableControls();
    // Both tables get their controls back on every way out: the early return, a failed check and a
    // failed call.
    const auto restore = qScopeGuard([this] {
        m_fields.enableControls();
        m_cateBase.enableControls();
    });
    if (m_cateBase.isEmpty())
        return;
    if (!m_cateBase.isEditing())
        m_cateBase.edit();
    m_cateBase.setValue(QStringLiteral("intIsGlobal"), isGlobal ? 1 : 0);
    m_cateBase.post();
    const int keepRecId = m_fields.isEmpty() ? 0 : m_fields.asInteger(QStringLiteral("RecId"));
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Kind"), QString::number(m_kind));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CateInfo"), CateDocument().toString(-1));
    // If this call throws, m_modified and m_changed keep their values, because both are set only
    // at the end. The category can then be saved again.
    const QDomDocument reply = call(QStringLiteral("extrarecord_savecate"), params);

    // The ids written back below are not changes by the user, so they must neither set m_modified
    // nor run the field checks.
    m_loading = true;
    const auto quiet = qScopeGuard([this] { m_loading = false; });
    if (m_cateBase.asInteger(QStringLiteral("intID")) < 1) {
        const int cateId = reply.documentElement().attribute(QStringLiteral("CateID")).toInt();
        m_cateBase.edit();
        m_cateBase.setValue(QStringLiteral("intID"), cateId);
        m_cateBase.post();
        // The list entry becomes a saved one, so that later loads and deletes go to the server by
        // its id.
        if (m_selected >= 0) {
            m_entries[m_selected].id = cateId;
            m_entries[m_selected].hasId = true;
        }
    }
    {
        AllFieldRows all(m_fields);
        const QDomElement corr = reply.documentElement().firstChildElement(QStringLiteral("FieldCorr"));
        // Each child pairs a RecId sent with the document with the field's id. RecId 7 with ID 52
        // turns a provisional -1 into 52, while an ID below 1 removes the row. A RecId not found
        // here is skipped.
        for (QDomElement c = corr.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (!m_fields.locate(QStringLiteral("RecId"), c.attribute(QStringLiteral("RecId")).toInt()))
                continue;
            const int id = c.attribute(QStringLiteral("ID")).toInt();
            if (id < 1) {
                m_fields.remove();
            } else {
                m_fields.edit();
                m_fields.setValue(QStringLiteral("intID"), id);
                m_fields.post();
            }
        }
    }
    // RecId numbers start at 1, so a kept 0 finds nothing and the first row is taken. The same
    // happens when the current field was removed above.
    if (!m_fields.locate(QStringLiteral("RecId"), keepRecId))
        m_fields.first();
    m_changed = true;
    m_modified = false;
}

void ExtraRecordCateStore::DeleteCate()
{
    if (m_selected < 0)
        return;
    const CateEntry entry = m_entries.at(m_selected);
    // An unsaved category exists only here, so it is dropped without a call. For a saved one the
    // call comes first, and if it throws the list is unchanged.
    if (entry.hasId) {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CateID"), QString::number(entry.id));
        call(QStringLiteral("extrarecord_deletecate"), params);
    }
    m_entries.removeAt(m_selected);
    m_selected = m_entries.isEmpty() ? -1 : 0;
    m_modified = false;
    loadCate();
    m_changed = true;
}

void ExtraRecordCateStore::ReloadCate()
{
    // An unsaved category has no server state to return to, so the call does nothing for it.
    if (m_selected >= 0 && m_entries.at(m_selected).hasId)
        loadCate();
}

ExtraRecordCateStore::Buttons ExtraRecordCateStore::UpdateButtons() const
{
    Buttons b;
    const bool hasCate = !m_cateBase.isEmpty();
    const bool canModify = CanModify();
    // With no fields the position is 0, which switches both moves off. Of three fields, the one at
    // position 3 can move up but not down.
    const int position = m_fields.isEmpty() ? 0 : m_fields.asInteger(QStringLiteral("intIndex"));
    // Starting or deleting a category empties or replaces both tables, so these actions wait until
    // pending changes are saved or dropped.
    b.newCate = !m_modified;
    b.deleteCate = !m_entries.isEmpty() && !m_modified && canModify;
    b.saveCate = m_modified && canModify;
    b.cancelChanges = m_modified;
    b.cateCombo = !m_modified && hasCate;
    b.newField = hasCate && m_cateBase.asInteger(QStringLiteral("intID")) != 0 && canModify;
    b.editField = b.deleteField = !m_fields.isEmpty() && canModify;
    b.moveUp = position > 1 && canModify;
    b.moveDown = position > 0 && position < VisibleFieldCount() && canModify;
    b.cateEdits = hasCate && canModify;
    b.globalCheck = hasCate && canModify && m_isHeadShop;
    return b;
}

} // namespace quellix
