/*
 * Edits one wage item in a modal dialog. Prepare fills m_item, either fresh from the store or
 * loaded by id, and showItem copies it into the fields. Save goes the other way: it collects the
 * fields into m_item, lets the store check them and then stores the item. m_mode tells the apply
 * button whether to go on with another new item, and it becomes ModeSaved after each successful
 * save. Store exceptions end in a message box, so callers see only true or false.
 */
#include "TfrmWageItemEdit.h"
#include "staff/IStaffSystem.h"

#include "staff/StaffStores.h"
#include "FieldNavigation.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quellix {

TfrmWageItemEdit::TfrmWageItemEdit(const StaffServices &services, int mode, int itemId, QWidget *parent)
    : QDialog(parent), m_store(services.stores->WageItems(
          [s = services.system](const QString &sql, const QString &kind) { return s->MakeNewCode(sql, kind); })), m_mode(mode)
{
    setWindowTitle(QStringLiteral("工资项目"));
    // Only the id is known so far; Prepare uses it to load the item, or replaces the whole item in
    // new mode.
    m_item.id = itemId;
    lblNote = new QLabel(QStringLiteral("系统本身自带了部分工资项目，如：基本工资、项目提成、营业额提成、考勤奖惩。"
                                        "请不要在名称这栏中再输入以上的这些类似项目了，也不能输入算术符号。"),
                         this);
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color: #800000"));
    edtCode = new QLineEdit(this);
    edtCode->setMaxLength(20);
    edtName = new QLineEdit(this);
    edtName->setMaxLength(20);
    cmbIsAdd = new QComboBox(this);
    // The item data is the sign stored in isAdd: 1 for a reward, -1 for a penalty and 0 for not
    // chosen yet. showItem and Save go by this data, not by the position in the box.
    cmbIsAdd->addItem(QString(), 0);
    cmbIsAdd->addItem(QStringLiteral("奖励"), 1);
    cmbIsAdd->addItem(QStringLiteral("惩罚"), -1);
    edtMoney = new QDoubleSpinBox(this);
    // Wider than the bound of wage amounts: a digit too many is refused in
    // words on saving rather than dropped by the box.
    edtMoney->setRange(-999999999999.99, 999999999999.99);
    edtMoney->setDecimals(2);
    edtMoney->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtShowNo = new QSpinBox(this);
    edtShowNo->setRange(0, 999999);
    edtShowNo->setButtonSymbols(QAbstractSpinBox::NoButtons);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("编　　码"), edtCode);
    form->addRow(QStringLiteral("名　　称"), edtName);
    form->addRow(QStringLiteral("性　　质"), cmbIsAdd);
    form->addRow(QStringLiteral("金　　额"), edtMoney);
    form->addRow(QStringLiteral("序　　号"), edtShowNo);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // press one of them.
    for (QPushButton *b : {btnOK, btnApply, btnCancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    auto *navigation = new FieldNavigation(this);
    for (QWidget *w : std::initializer_list<QWidget *>{edtCode, edtName, cmbIsAdd, edtMoney, edtShowNo})
        navigation->watch(w);
    connect(btnOK, &QPushButton::clicked, this, &TfrmWageItemEdit::BtnOKClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmWageItemEdit::BtnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Needs the complete WageItemStore for the unique_ptr, so it is kept out of the header.
TfrmWageItemEdit::~TfrmWageItemEdit() = default;

// On false the message has already been shown, and the caller must not open the dialog.
bool TfrmWageItemEdit::Prepare()
{
    try {
        if (m_mode == ModeNew)
            startNew();
        else {
            m_item = m_store->Load(m_item.id);
            showItem();
        }
        return true;
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

// Used by Prepare and again after each applied new item. NewItem may throw; m_item and m_mode are
// then unchanged, and the caller has to catch it.
void TfrmWageItemEdit::startNew()
{
    m_item = m_store->NewItem();
    // Set again because the save before it left ModeSaved, and without this the next apply would
    // not start another item.
    m_mode = ModeNew;
    showItem();
    edtName->setFocus();
}

void TfrmWageItemEdit::showItem()
{
    edtCode->setText(m_item.code);
    edtName->setText(m_item.name);
    // findData gives -1 for a value that is not in the box, which max turns into the blank first
    // entry. A stored -1 is found at index 2, the penalty.
    cmbIsAdd->setCurrentIndex(std::max(0, cmbIsAdd->findData(m_item.isAdd)));
    edtMoney->setValue(m_item.money);
    edtShowNo->setValue(m_item.showNo);
}

// m_item takes over the field contents before the check, so it holds the entered values even after
// a refusal. The fields themselves are left alone and the user can correct them.
bool TfrmWageItemEdit::Save()
{
    m_item.code = edtCode->text();
    m_item.name = edtName->text();
    m_item.isAdd = cmbIsAdd->currentData().toInt();
    m_item.money = edtMoney->value();
    m_item.showNo = edtShowNo->value();
    try {
        QString field;
        const QString refusal = m_store->Check(m_item, &field);
        if (!refusal.isEmpty()) {
            MessageService::warning(refusal, MessageService::hintCaption(), this);
            // Check names the column it objects to, and the focus goes to the matching field. Any
            // other column, or none, leads to the code field.
            QWidget *focus = field == QLatin1String("vhrName") ? static_cast<QWidget *>(edtName)
                : field == QLatin1String("intIsAdd")           ? static_cast<QWidget *>(cmbIsAdd)
                : field == QLatin1String("decMoney")           ? static_cast<QWidget *>(edtMoney)
                                                               : static_cast<QWidget *>(edtCode);
            focus->setFocus();
            return false;
        }
        m_store->Save(m_item);
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    m_mode = ModeSaved;
    return true;
}

void TfrmWageItemEdit::BtnOKClick()
{
    if (Save())
        accept();
}

void TfrmWageItemEdit::BtnApplyClick()
{
    // Read before Save, which sets ModeSaved on success. An edited item is saved and stays open;
    // only a new one gives way to the next.
    const bool wasNew = m_mode == ModeNew;
    if (!Save() || !wasNew)
        return;
    try {
        startNew();
    } catch (const Exception &e) {
        // The item before is already stored at this point; only starting the next one failed, so
        // the dialog stays open showing the saved values.
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

} // namespace quellix
