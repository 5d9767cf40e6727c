/*
 * Edits one entry of a code-tree list in a modal form and stores it through the BaseDataStore it
 * is given. StartNew or LoadExisting comes first and sets m_row, the entry as last loaded or
 * stored. The fields are the working copy, and Save checks them, writes them over a copy of m_row
 * and keeps that copy once the store has taken it. The OK button closes after a successful Save,
 * while the apply button stays open and, for a new entry, goes back to StartNew. An event filter
 * on the input widgets turns Enter and the arrow keys at a field's edge into focus moves.
 */
#include "items/ui/TfrmBaseDataEdit.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/PYIndexUnit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {


// Red marks a field that must be filled in. The label belongs to the given parent, which frees it.
QLabel *redLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}

} // namespace

// The store is held by reference and must outlive the dialog. The caption is both the title shown
// and the list name that Save hands to SaveRow.
TfrmBaseDataEdit::TfrmBaseDataEdit(BaseDataStore &store, const QString &kindCaption, QWidget *parent)
    : QDialog(parent), m_store(store), m_kind(kindCaption)
{
    setWindowTitle(QStringLiteral("基础数据对话框"));
    lblTitle = new QLabel(kindCaption, this);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lblTitle->setFont(big);

    edtParentCode = new QLineEdit(this);
    edtParentCode->setReadOnly(true);
    edtCode = new QLineEdit(this);
    edtCode->setMaxLength(20);
    edtName = new QLineEdit(this);
    edtName->setMaxLength(50);
    edtShortCode = new QLineEdit(this);
    // The limit also cuts text set from code, so a short code computed from a long name stays
    // within 50 characters.
    edtShortCode->setMaxLength(50);
    edtShowNo = new QLineEdit(this);
    edtShowNo->setValidator(new QIntValidator(0, 999999, edtShowNo));
    chkStopped = new QCheckBox(QStringLiteral("禁用"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("上级编码"), edtParentCode);
    form->addRow(redLabel(QStringLiteral("编码"), this), edtCode);
    form->addRow(redLabel(QStringLiteral("名称"), this), edtName);
    form->addRow(QStringLiteral("简码"), edtShortCode);
    form->addRow(QStringLiteral("序号"), edtShowNo);
    form->addRow(QString(), chkStopped);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    // With auto-default off, no button becomes the dialog's default, so Enter in a field cannot
    // store or close by accident.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnApply->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(redLabel(QStringLiteral("注：红色字是必输项"), this));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(btnOK, &QPushButton::clicked, this, &TfrmBaseDataEdit::btnOKClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmBaseDataEdit::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The short code follows the name while it is typed and when it is left.
    connect(edtName, &QLineEdit::textEdited, this, &TfrmBaseDataEdit::UpdateShortCode);
    connect(edtName, &QLineEdit::editingFinished, this, &TfrmBaseDataEdit::UpdateShortCode);
    for (QWidget *w : {static_cast<QWidget *>(edtCode), static_cast<QWidget *>(edtName),
                       static_cast<QWidget *>(edtShortCode), static_cast<QWidget *>(edtShowNo),
                       static_cast<QWidget *>(chkStopped)})
        w->installEventFilter(this);
    // This order is also the path of Enter and the arrow keys, because eventFilter moves with
    // focusNextChild and focusPreviousChild. A widget added to the form needs its place here too.
    setTabOrder(edtCode, edtName);
    setTabOrder(edtName, edtShortCode);
    setTabOrder(edtShortCode, edtShowNo);
    setTabOrder(edtShowNo, chkStopped);
    setTabOrder(chkStopped, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnApply);
}

TfrmBaseDataEdit::~TfrmBaseDataEdit()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

// Locks the widgets alone. The parent code is read-only from the start, and the cancel button
// stays enabled so the dialog can still be closed.
void TfrmBaseDataEdit::SetReadOnly(bool readOnly)
{
    for (QLineEdit *e : {edtCode, edtName, edtShortCode, edtShowNo})
        e->setReadOnly(readOnly);
    chkStopped->setEnabled(!readOnly);
    btnOK->setEnabled(!readOnly);
    btnApply->setEnabled(!readOnly);
}

void TfrmBaseDataEdit::UpdateShortCode() { edtShortCode->setText(PYIndexUnit::GetPYIndexStr(edtName->text())); }

void TfrmBaseDataEdit::StartNew(int parentId, const QString &parentCode)
{
    // When btnApplyClick starts the next entry, parentCode refers to m_parentCode itself, and this
    // is a harmless self-assignment.
    m_parentCode = parentCode;
    // A fresh entry keeps anything of the one just stored from carrying over, above all its id: id
    // 0 is what btnApplyClick takes for a new entry. m_savedAny is left alone, so an earlier store
    // is still reported.
    m_row = BaseDataStore::Entry();
    m_row.parentId = parentId;
    m_row.type = 2;
    edtParentCode->setText(parentCode);
    edtCode->setText(m_store.ProposeCode(parentId, parentCode));
    edtName->clear();
    edtShortCode->clear();
    edtShowNo->clear();
    chkStopped->setChecked(false);
    m_state = NewOpen;
    edtName->setFocus();
}

bool TfrmBaseDataEdit::LoadExisting(int rowId, const QString &parentCode)
{
    m_parentCode = parentCode;
    edtParentCode->setText(parentCode);
    // When the row is missing, the fields other than the parent code and m_state keep what they
    // had, and the caller is expected to heed the false.
    if (!m_store.LoadRow(rowId, m_row)) {
        MessageService::information(QStringLiteral("未找到对应的项目！"), MessageService::hintCaption(), this);
        return false;
    }
    edtCode->setText(m_row.code);
    edtName->setText(m_row.name);
    edtShortCode->setText(m_row.shortCode);
    // A number of 0 is shown as an empty field, and Save reads an empty field back as 0, so the
    // two agree.
    edtShowNo->setText(m_row.showNo ? QString::number(m_row.showNo) : QString());
    chkStopped->setChecked(m_row.stopped);
    m_state = Loaded;
    return true;
}

// Returns false in every case, so that a check in Save can report, place the focus and leave in
// one statement. A null focus leaves the focus where it is.
bool TfrmBaseDataEdit::refuse(const QString &text, QWidget *focus)
{
    MessageService::information(text, MessageService::hintCaption(), this);
    if (focus)
        focus->setFocus();
    return false;
}

// The field checks come first and need no store. The two store calls sit in the try, so a failure
// there ends as a message and false, with the dialog still open and its input kept.
bool TfrmBaseDataEdit::Save()
{
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty())
        return refuse(QStringLiteral("编码不能为空！"), edtCode);
    if (edtName->text().isEmpty())
        return refuse(QStringLiteral("名称不能为空！"), edtName);
    try {
        if (m_store.CodeUsed(code, m_row.id))
            return refuse(QStringLiteral("编码已被使用，请重新输入未使用的编码！"), edtCode);
        // The changes go into a copy, so m_row still holds the last good entry when SaveRow
        // throws. The copy starts from m_row to keep the id, parent and type, which have no field
        // to edit them.
        BaseDataStore::Entry row = m_row;
        row.code = code;
        row.name = edtName->text();
        row.shortCode = edtShortCode->text();
        row.showNo = edtShowNo->text().toInt();
        row.stopped = chkStopped->isChecked();
        m_store.SaveRow(row, m_kind);
        m_row = row;
        edtCode->setText(row.code);
        m_state = Saved;
        m_savedAny = true;
        return true;
    } catch (const Exception &e) {
        return refuse(e.message(), nullptr);
    }
}

void TfrmBaseDataEdit::btnOKClick()
{
    if (Save())
        accept();
}

void TfrmBaseDataEdit::btnApplyClick()
{
    // Read before Save, which replaces m_row with the stored entry; afterwards the id would no
    // longer tell whether the entry had been new.
    const bool wasNew = m_row.id == 0;
    if (!Save())
        return;
    if (wasNew) {
        // The next entry goes under the same parent with a newly proposed code. An existing entry
        // skips this and stays open as saved.
        StartNew(m_row.parentId, m_parentCode);
    }
}

bool TfrmBaseDataEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The comparison with the two fields comes before edit is used, because edit is null
            // when the check box is watched. Enter on a blank code or name is swallowed, so the
            // focus stays until something is typed.
            if ((watched == edtCode || watched == edtName) && edit->text().trimmed().isEmpty())
                return true;
            focusNextChild();
            return true;
        }
        // With Shift, Ctrl or Alt held, the arrows keep their usual work of selecting and jumping
        // by words.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (edit && plain && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && !edit->hasSelectedText()) {
            const bool left = key->key() == Qt::Key_Left;
            // Leaves the field only at its edge: in "A01" that is Left at position 0 and Right at
            // position 3. In an empty field both positions are 0, so either key moves on at once.
            if (left && edit->cursorPosition() == 0) {
                focusPreviousChild();
                return true;
            }
            if (!left && edit->cursorPosition() == edit->text().length()) {
                focusNextChild();
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusIn && watched == edtShortCode)
        UpdateShortCode();
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
