/*
 * Lets the user enter or change one supplier and writes it through MaterialCompanyStore. Prepare
 * chooses between a new record and a loaded one and fills the inputs; it has to run before saving,
 * because save() works on the m_company that Prepare set up. Both buttons end in save(), which
 * copies the inputs into m_company, asks the store to check it and then stores it. They differ in
 * what follows: closing the dialog, or staying open and, in new mode, starting the next supplier.
 */
#include "TfrmMaterialCompanyEdit.h"

#include "StockForms.h"
#include "core/gui/MessageService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmMaterialCompanyEdit::TfrmMaterialCompanyEdit(MaterialCompanyStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("供货商管理"));
    auto *heading = new QLabel(QStringLiteral("供货商设置"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    auto *form = new QFormLayout;
    // Builds one labelled input. The event filter installed here is what brings the Return and
    // arrow keys of the input to eventFilter().
    auto edit = [this, form](const QString &label, int length) {
        auto *e = new QLineEdit(this);
        e->setMaxLength(length);
        e->installEventFilter(this);
        form->addRow(label, e);
        return e;
    };
    edtCode = edit(QStringLiteral("编码"), 20);
    edtName = edit(QStringLiteral("名称"), 50);
    edtAddress = edit(QStringLiteral("地址"), 50);
    edtLinkMan = edit(QStringLiteral("联系人"), 20);
    edtLinkTel = edit(QStringLiteral("联系电话"), 20);
    edtPrincipal = edit(QStringLiteral("负责人"), 20);
    edtPrincipalTel = edit(QStringLiteral("负责人电话"), 20);
    edtBankNO = edit(QStringLiteral("银行账号"), 20);
    edtPostCode = edit(QStringLiteral("邮编"), 20);
    edtFax = edit(QStringLiteral("传真"), 20);
    // No event filter on the remark, so Return starts a new line there instead of moving to the
    // next field.
    edtRemark = new QPlainTextEdit(this);
    edtRemark->setFixedHeight(60);
    form->addRow(QStringLiteral("备注"), edtRemark);
    chkDisabled = new QCheckBox(QStringLiteral("禁用"), this);
    chkDisabled->installEventFilter(this);
    form->addRow(QString(), chkDisabled);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    QPushButton *apply = buttons->addButton(QStringLiteral("应用(&A)"), QDialogButtonBox::ApplyRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    // Push buttons in a dialog are auto-default unless told otherwise, and one that got the focus
    // would then be pressed by Return.
    ok->setAutoDefault(false);
    apply->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Closes only after a successful save; a refused entry stays on screen with the text as typed.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (SaveClick())
            accept();
    });
    connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(420, 480);
}

// Replacing m_company with a default one drops the id of the supplier just saved, so the next save
// does not carry it along. The code is prefilled by the store but can be overtyped, and the cursor
// starts in the name.
void TfrmMaterialCompanyEdit::startNew()
{
    m_company = MaterialCompanyStore::Company();
    for (QLineEdit *e : {edtCode, edtName, edtAddress, edtLinkMan, edtLinkTel, edtPrincipal, edtPrincipalTel, edtBankNO,
                         edtPostCode, edtFax})
        e->clear();
    edtRemark->clear();
    chkDisabled->setChecked(false);
    edtCode->setText(m_store.NewCode());
    edtName->setFocus();
}

bool TfrmMaterialCompanyEdit::Prepare(int companyId)
{
    // Zero and negative ids mean a new supplier; an id such as 7 is loaded from the store.
    m_newMode = companyId <= 0;
    if (m_newMode) {
        startNew();
        return true;
    }
    if (!m_store.Get(companyId, m_company)) {
        MessageService::warning(QStringLiteral("编辑时，未找到相应的数据对象！"), MessageService::hintCaption(), this);
        return false;
    }
    edtCode->setText(m_company.code);
    edtName->setText(m_company.name);
    edtAddress->setText(m_company.address);
    edtLinkMan->setText(m_company.linkMan);
    edtLinkTel->setText(m_company.linkTel);
    edtPrincipal->setText(m_company.principal);
    edtPrincipalTel->setText(m_company.principalTel);
    edtBankNO->setText(m_company.bankNo);
    edtPostCode->setText(m_company.postCode);
    edtFax->setText(m_company.fax);
    edtRemark->setPlainText(m_company.remark);
    // Status 1 is the disabled state; save() turns the tick back into 1 or 0.
    chkDisabled->setChecked(m_company.status == 1);
    return true;
}

void TfrmMaterialCompanyEdit::Execute(MaterialCompanyStore &store, int companyId, const QString &caption, QWidget *parent)
{
    TfrmMaterialCompanyEdit editor(store, parent);
    if (!caption.isEmpty())
        editor.setWindowTitle(caption);
    // When the supplier is not found, Prepare has already shown the message and the dialog is not
    // opened.
    if (editor.Prepare(companyId))
        editor.exec();
}

// The id in m_company is left as Prepare or startNew set it, since no input shows it. Returns
// false after showing a message when the check refuses the record or storing it throws; the inputs
// keep their text in both cases.
bool TfrmMaterialCompanyEdit::save()
{
    m_company.code = edtCode->text();
    m_company.name = edtName->text();
    m_company.address = edtAddress->text();
    m_company.linkMan = edtLinkMan->text();
    m_company.linkTel = edtLinkTel->text();
    m_company.principal = edtPrincipal->text();
    m_company.principalTel = edtPrincipalTel->text();
    m_company.bankNo = edtBankNO->text();
    m_company.postCode = edtPostCode->text();
    m_company.fax = edtFax->text();
    m_company.remark = edtRemark->toPlainText();
    m_company.status = chkDisabled->isChecked() ? 1 : 0;
    int field = 0;
    const QString refusal = m_store.Check(m_company, field);
    if (!refusal.isEmpty()) {
        // Check reports the input at fault through field: 0 puts the cursor in the code, any other
        // value in the name.
        MessageService::warning(refusal, MessageService::hintCaption(), this);
        (field == 0 ? edtCode : edtName)->setFocus();
        return false;
    }
    try {
        m_store.Save(m_company);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return false;
    }
    return true;
}

bool TfrmMaterialCompanyEdit::SaveClick() { return save(); }

void TfrmMaterialCompanyEdit::ApplyClick()
{
    // An existing supplier stays open for further changes after it is applied.
    if (save() && m_newMode)
        startNew();
}

// Return walks through the inputs like Tab, but holds the cursor while a needed text is missing.
// Other keys go to the arrow-key handling and then to the dialog.
bool TfrmMaterialCompanyEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
        // The code input asks for a code, the principal's telephone and the check box let the
        // cursor pass, and the other inputs ask for a name. With an empty name, Return in the
        // address therefore does nothing.
        const bool ready = watched == edtCode ? !edtCode->text().isEmpty()
                           : (watched == edtPrincipalTel || watched == chkDisabled) ? true
                                                                                    : !edtName->text().isEmpty();
        if (ready)
            focusNextChild();
        // Swallowed even when the cursor stays, so that Return cannot reach the dialog and press
        // its default button.
        return true;
    }
    if (StockForms::WalkByArrows(watched, event, this))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
