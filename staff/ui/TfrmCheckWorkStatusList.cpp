/*
 * Lists the attendance evaluations and edits one at a time, each with a type, a reward or penalty
 * sign and an amount. The list delegates loading and deleting to the store and opens the editor
 * modally. The editor copies its fields into a candidate, lets the store check it, and saves it
 * and takes it over as its own state once nothing is refused. The store is shared by reference and
 * must outlive both.
 */
#include "TfrmCheckWorkStatusList.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

namespace quellix {

namespace {

const ListGrid::Column kStatusColumns[] = {
    {"intID", "intID", FieldType::Integer, false},
    {"intShowNO", "序号", FieldType::Integer, true},
    {"vhrName", "考勤评定", FieldType::WideString, true},
    {"vhrInOut", "考勤类型", FieldType::WideString, true},
    {"vhrProperty", "奖惩", FieldType::WideString, true},
    {"decCWMoney", "金额", FieldType::Float, true},
};

} // namespace

TfrmCheckWorkStatusList::TfrmCheckWorkStatusList(CheckWorkStore &store, QWidget *parent)
    : CheckWorkListForm(QStringLiteral("考勤评定"), kStatusColumns, parent), m_store(store)
{
    AddEditCommands(QStringLiteral("新增"));
    AddCommand(QStringLiteral("退出"), QStringLiteral("退出"), [this] { reject(); });
}

void TfrmCheckWorkStatusList::Reload() { m_store.LoadStatusList(List()); }

void TfrmCheckWorkStatusList::runEditor(int mode, int id)
{
    TfrmCheckWorkStatusEdit edit(m_store, mode, id, windowTitle(), this);
    edit.exec();
}

QString TfrmCheckWorkStatusList::deleteQuestion()
{
    return QStringLiteral("是否确定要删除考勤评定：") + List().asString(QStringLiteral("vhrName")) + QLatin1Char(' ')
           + List().asString(QStringLiteral("intShowNO"));
}

void TfrmCheckWorkStatusList::deleteRow(int id) { m_store.DeleteStatus(id); }

// ---------------------------------------------------------------------------

TfrmCheckWorkStatusEdit::TfrmCheckWorkStatusEdit(CheckWorkStore &store, int mode, int id, const QString &caption,
                                                 QWidget *parent)
    : CheckWorkEditor(mode, caption, QStringLiteral("考勤评定"), parent), m_store(store)
{
    // Any other mode starts from a default-built evaluation.
    if (mode == 2)
        m_status = m_store.LoadStatus(id);
    m_inOut = new QComboBox(this);
    // The item data, not the position, is what gets stored. Position still matters for the first
    // item, which showStatus() selects when a value is not found.
    m_inOut->addItem(QStringLiteral("特殊"), 0);
    m_inOut->addItem(QStringLiteral("上班"), 1);
    m_inOut->addItem(QStringLiteral("下班"), 2);
    m_property = new QComboBox(this);
    // The sign is the meaning: -1 is a penalty and 1 a reward, so the amount itself stays at zero
    // or above.
    m_property->addItem(QStringLiteral("惩罚"), -1);
    m_property->addItem(QStringLiteral("奖励"), 1);
    m_money = new QSpinBox(this);
    // Wider than the bound of wage amounts: a digit too many is refused in
    // words on saving rather than dropped by the box.
    m_money->setRange(0, 999999999);
    LayOut(QStringLiteral("考勤评定设置"), QStringLiteral("考勤评定"),
           {{QStringLiteral("考勤类型"), m_inOut}, {QStringLiteral("奖惩"), m_property}, {QStringLiteral("金额"), m_money}});
    showStatus();
}

void TfrmCheckWorkStatusEdit::showStatus()
{
    m_showNo->setValue(m_status.showNo);
    m_name->setText(m_status.name);
    // findData() gives -1 for an unknown value; index 0 then selects the special type here and the
    // penalty below.
    m_inOut->setCurrentIndex(std::max(0, m_inOut->findData(m_status.inOut)));
    m_property->setCurrentIndex(std::max(0, m_property->findData(m_status.property)));
    // The box holds whole numbers, so a fraction is rounded, halves away from zero: 12.5 shows as
    // 13, and 13 is what a later save hands to the store.
    m_money->setValue(int(std::lround(m_status.money)));
    m_showNo->setFocus();
}

bool TfrmCheckWorkStatusEdit::save()
{
    // Copying m_status first keeps the members that have no field, and a refusal leaves the
    // original as it was.
    CheckWorkStore::Status status = m_status;
    status.showNo = m_showNo->value();
    status.name = m_name->text();
    status.inOut = m_inOut->currentData().toInt();
    status.property = m_property->currentData().toInt();
    status.money = m_money->value();
    QString field;
    const QString refusal = m_store.CheckStatus(status, &field);
    if (!refusal.isEmpty()) {
        MessageService::information(refusal, MessageService::hintCaption(), this);
        // A refused amount returns the user to the amount; any other refusal leads to the name.
        if (field == QLatin1String("decCWMoney"))
            m_money->setFocus();
        else
            m_name->setFocus();
        return false;
    }
    m_store.SaveStatus(status);
    m_status = status;
    return true;
}

void TfrmCheckWorkStatusEdit::clear()
{
    // Dropping the whole struct keeps hidden members of the saved evaluation out of the next new
    // one.
    m_status = CheckWorkStore::Status{};
    showStatus();
}

} // namespace quellix
