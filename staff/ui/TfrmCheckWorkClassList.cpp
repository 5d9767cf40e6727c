#include "TfrmCheckWorkClassList.h"

#include "FieldNavigation.h"
#include "core/gui/MessageService.h"
#include "shell/HandlerGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quellix {

namespace {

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
    : QDialog(parent), m_store(store), m_mode(mode)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("班次设置") : caption);
    if (mode == 2)
        m_shift = m_store.LoadShift(id);
    m_showNo = new QSpinBox(this);
    m_showNo->setRange(0, 99999);
    m_name = new QLineEdit(this);
    m_begin = new QLineEdit(this);
    m_end = new QLineEdit(this);
    for (QLineEdit *t : {m_begin, m_end})
        t->setPlaceholderText(QStringLiteral("HH:mm:ss"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("序号"), m_showNo);
    form->addRow(QStringLiteral("班次"), m_name);
    form->addRow(QStringLiteral("上班时间"), m_begin);
    form->addRow(QStringLiteral("下班时间"), m_end);
    auto *navigation = new FieldNavigation(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_showNo, m_name, m_begin, m_end})
        navigation->watch(w);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(CheckWorkListForm::ButtonRow(this, {
                                                        {QStringLiteral("确定(&O)"), [this] { BtnOKClick(); }},
                                                        {QStringLiteral("应用(&A)"), [this] { BtnApplyClick(); }},
                                                        {QStringLiteral("取消(&C)"), nullptr}}));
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
    CheckWorkStore::Shift shift = m_shift;
    shift.showNo = m_showNo->value();
    shift.name = m_name->text();
    shift.begin = m_begin->text();
    shift.end = m_end->text();
    QString field;
    const QString refusal = m_store.CheckShift(shift, &field);
    if (!refusal.isEmpty()) {
        MessageService::information(refusal, MessageService::hintCaption(), this);
        (field == QLatin1String("dtmBegin") ? m_begin : field == QLatin1String("dtmEnd") ? m_end : m_name)->setFocus();
        return false;
    }
    m_store.SaveShift(shift);
    m_shift = shift;
    return true;
}

void TfrmCheckWorkClassEdit::BtnOKClick()
{
    if (save())
        accept();
}

void TfrmCheckWorkClassEdit::BtnApplyClick()
{
    if (!save() || m_mode != 1)
        return;
    m_shift = CheckWorkStore::Shift{};
    showShift();
}

} // namespace quellix
