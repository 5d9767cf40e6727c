/*
 * Lists the work shifts and edits one shift at a time. The list passes loading and deleting to the
 * store and opens a modal editor for new and changed rows. The editor keeps its own copy of one
 * shift, fills its fields from that copy and updates it after the store has accepted and saved the
 * entry. List and editor hold references to the same store, which must outlive both.
 */
#include "TfrmCheckWorkClassList.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QLineEdit>
#include <QSpinBox>

namespace quellix {

namespace {

// Begin and end are text columns here, just as the editor treats them as plain strings.
const ListGrid::Column kShiftColumns[] = {
    {"intID", "intID", FieldType::Integer, false},
    {"intShowNO", "序号", FieldType::Integer, true},
    {"vhrName", "班次", FieldType::WideString, true},
    {"dtmBegin", "上班时间", FieldType::WideString, true},
    {"dtmEnd", "下班时间", FieldType::WideString, true},
};

} // namespace

TfrmCheckWorkClassList::TfrmCheckWorkClassList(CheckWorkStore &store, QWidget *parent)
    : CheckWorkListForm(QStringLiteral("班次设置"), kShiftColumns, parent), m_store(store)
{
    AddEditCommands(QStringLiteral("新增"));
    AddCommand(QStringLiteral("退出"), QStringLiteral("退出"), [this] { reject(); });
}

void TfrmCheckWorkClassList::Reload() { m_store.LoadShiftList(List()); }

void TfrmCheckWorkClassList::runEditor(int mode, int id)
{
    TfrmCheckWorkClassEdit edit(m_store, mode, id, windowTitle(), this);
    edit.exec();
}

QString TfrmCheckWorkClassList::deleteQuestion()
{
    return QStringLiteral("是否确定要删除班次：") + List().asString(QStringLiteral("vhrName")) + QLatin1Char(' ')
           + List().asString(QStringLiteral("intShowNO"));
}

void TfrmCheckWorkClassList::deleteRow(int id) { m_store.DeleteShift(id); }

// ---------------------------------------------------------------------------

TfrmCheckWorkClassEdit::TfrmCheckWorkClassEdit(CheckWorkStore &store, int mode, int id, const QString &caption,
                                               QWidget *parent)
    : CheckWorkEditor(mode, caption, QStringLiteral("班次设置"), parent), m_store(store)
{
    // In the other mode m_shift stays default-built, and showShift() displays those defaults.
    if (mode == 2)
        m_shift = m_store.LoadShift(id);
    m_begin = new QLineEdit(this);
    m_end = new QLineEdit(this);
    for (QLineEdit *t : {m_begin, m_end})
        t->setPlaceholderText(QStringLiteral("HH:mm:ss"));
    LayOut(QString(), QStringLiteral("班次"),
           {{QStringLiteral("上班时间"), m_begin}, {QStringLiteral("下班时间"), m_end}});
    showShift();
}

void TfrmCheckWorkClassEdit::showShift()
{
    m_showNo->setValue(m_shift.showNo);
    m_name->setText(m_shift.name);
    m_begin->setText(m_shift.begin);
    m_end->setText(m_shift.end);
    m_showNo->setFocus();
}

bool TfrmCheckWorkClassEdit::save()
{
    // Start from m_shift so that members without a field of their own travel along, and leave
    // m_shift untouched if the entry is refused.
    CheckWorkStore::Shift shift = m_shift;
    shift.showNo = m_showNo->value();
    shift.name = m_name->text();
    shift.begin = m_begin->text();
    shift.end = m_end->text();
    QString field;
    const QString refusal = m_store.CheckShift(shift, &field);
    if (!refusal.isEmpty()) {
        // Two columns lead to their time fields; a refusal about anything else puts the focus on
        // the name.
        MessageService::information(refusal, MessageService::hintCaption(), this);
        (field == QLatin1String("dtmBegin") ? m_begin : field == QLatin1String("dtmEnd") ? m_end : m_name)->setFocus();
        return false;
    }
    m_store.SaveShift(shift);
    m_shift = shift;
    return true;
}

void TfrmCheckWorkClassEdit::clear()
{
    // Replace the whole struct, not just the field texts: save() copies m_shift and would carry
    // hidden members of the last shift into the next one.
    m_shift = CheckWorkStore::Shift{};
    showShift();
}

} // namespace quellix
