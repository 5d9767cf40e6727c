/*
 * Edits the shop's record in a modal form. ShowCompanyEdit builds the form, OpenShop loads the
 * record into m_shop and the fields, and OK sends the fields back through SaveShop. m_shop holds
 * the row's id between loading and saving, which decides whether the store updates or inserts. The
 * optional account button can change the stored row while the form is open, so its handler brings
 * the id and some of the fields up to date.
 */
#include "TfrmCompanyEdit.h"

#include "TfrmShopServerAccount.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

// A null account leaves the button out, and accountKept may be empty. The click handler holds the
// account as a pointer, so the account must outlive the form, while accountKept is copied into the
// handler.
TfrmCompanyEdit::TfrmCompanyEdit(TDMSys &sys, TDM_UseCompany &store, bool readOnly, QWidget *parent,
                                 IShopServerAccount *account, AccountKept accountKept)
    : QDialog(parent), m_sys(sys), m_store(store)
{
    setWindowTitle(QStringLiteral("店铺信息"));
    auto *heading = new QLabel(QStringLiteral("使用本软件店铺信息"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    edtName = new QLineEdit(this);
    edtAddress = new QLineEdit(this);
    edtLinkMan = new QLineEdit(this);
    edtLinkTel = new QLineEdit(this);
    edtFax = new QLineEdit(this);
    edtEMail = new QLineEdit(this);
    edtName->setMaxLength(50);
    edtAddress->setMaxLength(50);
    for (QLineEdit *e : {edtLinkMan, edtLinkTel, edtFax, edtEMail})
        e->setMaxLength(20);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("名  称"), edtName);
    form->addRow(QStringLiteral("地  址"), edtAddress);
    form->addRow(QStringLiteral("联系人"), edtLinkMan);
    form->addRow(QStringLiteral("联系电话"), edtLinkTel);
    form->addRow(QStringLiteral("传  真"), edtFax);
    form->addRow(QStringLiteral("E_Mail"), edtEMail);
    auto *note = new QLabel(QStringLiteral("请一定输入使用本软件的店铺名称，请一定按实际名称填写，便于老板查看，最好不要输入英文字母。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // QDialog otherwise lets a push button become the default that Enter presses; in this form
    // Enter moves between the fields.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    if (account) {
        btnServerAccount = new QPushButton(QStringLiteral("服务端账户(&S)..."), this);
        btnServerAccount->setAutoDefault(false);
        // Only whoever may edit the shop enters its account.
        btnServerAccount->setEnabled(!readOnly);
        buttons->addWidget(btnServerAccount);
        connect(btnServerAccount, &QPushButton::clicked, this, [this, account, accountKept] {
            TfrmShopServerAccount dialog(*account, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            // Keeping the account may have made the shop's row: the fields
            // typed here are saved into that row, never a second one.
            try {
                // Only the id is taken over, so what was typed stays. If the form opened with id 0
                // and the account made row 1, OK now updates row 1. If reading fails, the old id
                // stays and the handler goes on.
                m_shop.id = m_store.Load().id;
            } catch (const Exception &e) {
                MessageService::information(e.message(), QStringLiteral("提示"), this);
            }
            m_sys.RefreshShopInfo();
            if (!accountKept)
                return;
            // The chain's details replace the fields they changed; what was
            // typed in the others stays to be saved.
            TDM_UseCompany::Shop before;
            try {
                // The state just before the callback is what the comparison below needs. If it
                // cannot be read, the callback is not run at all.
                before = m_store.Load();
            } catch (const Exception &) {
                return;
            }
            accountKept(this);
            try {
                const TDM_UseCompany::Shop after = m_store.Load();
                // Compares the two stored states and not the typed text. If the stored name was
                // "A" and still is, a typed "B" stays; if it has become "C", the field shows "C".
                const auto follow = [](QLineEdit *edit, const QString &was, const QString &now) {
                    if (now != was)
                        edit->setText(now);
                };
                follow(edtName, before.name, after.name);
                follow(edtAddress, before.address, after.address);
                follow(edtLinkMan, before.linkMan, after.linkMan);
                follow(edtLinkTel, before.linkTel, after.linkTel);
            } catch (const Exception &e) {
                MessageService::information(e.message(), QStringLiteral("提示"), this);
            }
        });
    }
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    for (QLineEdit *e : {edtName, edtAddress, edtLinkMan, edtLinkTel, edtFax, edtEMail}) {
        // Leads the key presses of these fields through eventFilter before the fields see them. It
        // is set for a read-only form too, so the keys move the focus there as well.
        e->installEventFilter(this);
        e->setReadOnly(readOnly);
    }
    btnOK->setEnabled(!readOnly);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The dialog closes only after a successful save; otherwise it stays open with the typed
        // text.
        if (SaveShop())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCompanyEdit::ShowCompanyEdit(TDMSys &sys, TDM_UseCompany &store, QWidget *parent, bool readOnly,
                                      IShopServerAccount *account, AccountKept accountKept)
{
    TfrmCompanyEdit form(sys, store, readOnly, parent, account, std::move(accountKept));
    // The constructor leaves the fields empty, so the record has to be loaded before exec() shows
    // the form.
    form.OpenShop();
    form.exec();
}

void TfrmCompanyEdit::OpenShop()
{
    try {
        m_shop = m_store.Load();
    } catch (const Exception &e) {
        MessageService::information(e.message(), QStringLiteral("提示"), this);
    }
    edtName->setText(m_shop.name);
    edtAddress->setText(m_shop.address);
    edtLinkMan->setText(m_shop.linkMan);
    edtLinkTel->setText(m_shop.linkTel);
    edtFax->setText(m_shop.fax);
    edtEMail->setText(m_shop.email);
}

// Makes the same test as the store's Save, but before anything is written, so the focus can go to
// the name field. Blanks alone count as empty.
bool TfrmCompanyEdit::CheckInput()
{
    if (!edtName->text().trimmed().isEmpty())
        return true;
    edtName->setFocus();
    MessageService::information(QStringLiteral("名称不能为空！"), QStringLiteral("提示"), this);
    return false;
}

bool TfrmCompanyEdit::SaveShop()
{
    if (!CheckInput())
        return false;
    // The id is not touched here: it comes from loading, from the account handler or from an
    // earlier save. The name is stored as typed, outer blanks included.
    m_shop.name = edtName->text();
    m_shop.address = edtAddress->text();
    m_shop.linkMan = edtLinkMan->text();
    m_shop.linkTel = edtLinkTel->text();
    m_shop.fax = edtFax->text();
    m_shop.email = edtEMail->text();
    try {
        // Save writes the id of a new row into m_shop. If RefreshShopInfo then throws, the form
        // stays open, and the next OK updates that row and does not insert another.
        m_store.Save(m_shop);
        m_sys.RefreshShopInfo();
    } catch (const Exception &e) {
        MessageService::information(e.message(), QStringLiteral("提示"), this);
        return false;
    }
    return true;
}

// Makes Enter and the arrow keys walk through the fields. Returning true swallows the key, so
// neither the field nor the dialog acts on it; other keys take the normal way at the end.
bool TfrmCompanyEdit::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool nothingSelected = !edit->hasSelectedText();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The name must be there before Enter leaves it.
            if (edit == edtName && edit->text().trimmed().isEmpty())
                return true;
            focusNextChild();
            return true;
        }
        // Left leaves a field only from its very start. With text selected the key stays with the
        // field, where it ends the selection.
        if (key->key() == Qt::Key_Left && nothingSelected && edit->cursorPosition() == 0) {
            focusPreviousChild();
            return true;
        }
        // The mirror case: in "abc" the cursor must stand at 3 before Right moves on. An empty
        // field has its start and end at 0, so either arrow leaves it.
        if (key->key() == Qt::Key_Right && nothingSelected && edit->cursorPosition() == edit->text().size()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
