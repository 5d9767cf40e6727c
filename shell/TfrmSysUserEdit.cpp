/*
 * Builds and runs one form in three modes: view an existing user, add a new one, or let a user
 * change his own data. The constructor fills the fields and, outside own-data mode, the rights
 * grid, where each mark on screen is itself the edited state. OK and Apply both go through
 * CheckInput and then save, which collects the fields and marks and picks one call to m_users by
 * mode. m_loadedMarks remembers what the grid last loaded or saved, so an update sends just the
 * differences. After a new user is saved, BeginNewUser can reset the same dialog for the next one.
 */
#include "TfrmSysUserEdit.h"

#include "core/widgets/HandlerGuard.h"
#include "TDMBasicDataPurview.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
// The two marks are the data of the grid as well as its display: ToggleRight swaps them and
// collectRights compares them, so a cell must hold exactly one of these texts.
const QString kAllowed = QStringLiteral("√");
const QString kRefused = QStringLiteral("×");
// The ID column is hidden but needed: collectRights reads the right's id back from it.
constexpr int kRightColGroup = 0, kRightColName = 1, kRightColAllowed = 2, kRightColId = 3;
constexpr int kNewUserRole = 3;
} // namespace

// A new user has no id yet, so the userId passed in is dropped for 0 in that mode.
TfrmSysUserEdit::TfrmSysUserEdit(TDMSys &sys, TDMBasicDataPurview &purview, TDM_Model_SysUser &users, Mode mode,
                                 int userId, bool readOnly, QWidget *parent)
    : QDialog(parent), m_sys(sys), m_purview(purview), m_users(users), m_mode(mode), m_userId(mode == NewUser ? 0 : userId),
      m_readOnly(readOnly)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    edtCode = new QLineEdit(this);
    edtName = new QLineEdit(this);
    edtFullName = new QLineEdit(this);
    edtDescribe = new QLineEdit(this);
    edtPassword = new QLineEdit(this);
    edtConfirm = new QLineEdit(this);
    edtQuestion = new QLineEdit(this);
    edtAnswer = new QLineEdit(this);
    for (QLineEdit *e : {edtPassword, edtConfirm, edtAnswer})
        e->setEchoMode(QLineEdit::Password);
    cboRole = new QComboBox(this);
    // The role box is in no layout; left visible, it would lie over the top left corner of the
    // dialog. It still supplies the role in collectRecord.
    cboRole->setVisible(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("(1) 用户编号"), edtCode);
    form->addRow(QStringLiteral("(2) 用户名"), edtName);
    form->addRow(QStringLiteral("全名"), edtFullName);
    form->addRow(QStringLiteral("描述"), edtDescribe);
    form->addRow(QStringLiteral("密码"), edtPassword);
    form->addRow(QStringLiteral("确认密码"), edtConfirm);
    form->addRow(QStringLiteral("密码提问"), edtQuestion);
    form->addRow(QStringLiteral("提问回答"), edtAnswer);

    lblPurview = new QLabel(QStringLiteral("权限列表"), this);
    grdPurview = new QTableWidget(0, 4, this);
    grdPurview->setHorizontalHeaderLabels(
        {QStringLiteral("模块类别"), QStringLiteral("模块名称"), QStringLiteral("允许使用"), QStringLiteral("ID")});
    grdPurview->setColumnHidden(kRightColId, true);
    // Typing into cells is off, so a mark changes through ToggleRight and cannot become some third
    // text.
    grdPurview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPurview->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPurview->verticalHeader()->setVisible(false);
    grdPurview->horizontalHeader()->setSectionResizeMode(kRightColName, QHeaderView::Stretch);
    grdPurview->setColumnWidth(kRightColGroup, 110);
    grdPurview->setColumnWidth(kRightColAllowed, 70);
    grdPurview->setMinimumHeight(260);
    chkShowCost = new QCheckBox(QStringLiteral("是否管理成本价"), this);
    chkStoped = new QCheckBox(QStringLiteral("帐户禁用"), this);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkStoped);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblPurview);
    layout->addWidget(grdPurview, 1);
    layout->addWidget(chkShowCost);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    // The filter has to sit on each field, because a line edit gets the key before the dialog
    // does.
    for (QLineEdit *e : {edtCode, edtName, edtFullName, edtDescribe, edtPassword, edtConfirm, edtQuestion, edtAnswer})
        e->installEventFilter(this);
    connect(grdPurview, &QTableWidget::cellPressed, this, [this](int row, int column) {
        if (column == kRightColAllowed)
            ToggleRight(row);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { btnOKClick(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { btnApplyClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Role choices exist for the users' list; a new user gets role 3.
    for (const TDM_Model_SysUser::Role &role : m_users.Roles())
        cboRole->addItem(role.name, role.id);
    // If role 3 is not in the list, findData gives -1 and nothing is selected; collectRecord then
    // falls back to the same number.
    cboRole->setCurrentIndex(cboRole->findData(kNewUserRole));

    // In own-data mode the rights grid is hidden and not loaded, and the disabled fields match
    // what save leaves out in this mode.
    if (m_mode == OwnData) {
        setWindowTitle(QStringLiteral("修改用户属性"));
        for (QWidget *w : std::initializer_list<QWidget *>{lblPurview, grdPurview, chkShowCost, chkStoped})
            w->setVisible(false);
        edtCode->setEnabled(false);
        edtName->setEnabled(false);
        edtDescribe->setEnabled(false);
        // The tab order starts at the password and runs through confirmation, full name and
        // question to the answer. Enter follows it too, as the event filter moves with
        // focusNextChild.
        setTabOrder(edtPassword, edtConfirm);
        setTabOrder(edtConfirm, edtFullName);
        setTabOrder(edtFullName, edtQuestion);
        setTabOrder(edtQuestion, edtAnswer);
        loadUser();
        edtPassword->setFocus();
    } else if (m_mode == NewUser) {
        // The grid is filled here and not in BeginNewUser, which leaves it alone so that the marks
        // can carry over to a following user.
        LoadPurviewGrid(0);
        BeginNewUser();
    } else {
        loadUser();
        LoadPurviewGrid(m_userId);
    }
    // This comes after the mode branches so that nothing in them can enable the buttons again. The
    // click handlers and ToggleRight test m_readOnly as well.
    if (m_readOnly) {
        btnOK->setEnabled(false);
        btnApply->setEnabled(false);
    }
    if (m_mode == OwnData)
        resize(480, 330);
    else
        resize(560, 720);
}

void TfrmSysUserEdit::clearFields()
{
    for (QLineEdit *e : {edtCode, edtName, edtFullName, edtDescribe, edtPassword, edtConfirm, edtQuestion, edtAnswer})
        e->clear();
}

void TfrmSysUserEdit::loadUser()
{
    // If no record is found, the fields stay empty and the title is not set.
    const std::optional<TDM_Model_SysUser::UserRecord> user = m_users.LoadUser(m_userId);
    if (!user)
        return;
    edtCode->setText(user->code);
    edtName->setText(user->name);
    edtFullName->setText(user->fullName);
    edtDescribe->setText(user->describe);
    edtQuestion->setText(user->question);
    m_hasAnswer = user->hasAnswer;
    chkShowCost->setChecked(user->showCost);
    chkStoped->setChecked(user->stopped);
    // The stored password and answer are hashes: the edits start empty and
    // only what is typed into them is saved.
    const QString keep = QStringLiteral("不修改请留空");
    edtPassword->setPlaceholderText(keep);
    edtConfirm->setPlaceholderText(keep);
    // The hint to leave the answer empty makes sense just when an answer is stored; without one,
    // an empty field keeps nothing.
    if (m_hasAnswer)
        edtAnswer->setPlaceholderText(keep);
    if (m_mode == ViewUser)
        setWindowTitle(QStringLiteral("查看-") + edtName->text());
}

// Puts the dialog back to the state of an unsaved user. It serves the constructor and the
// "continue" answer in btnOKClick, so it must undo all that the previous user left behind, except
// the rights marks.
void TfrmSysUserEdit::BeginNewUser()
{
    setWindowTitle(QStringLiteral("新用户"));
    m_mode = NewUser;
    // After a save m_userId holds the id of the user just added; it goes back to 0 for the next
    // one.
    m_userId = 0;
    clearFields();
    // The hints about keeping a stored value go away, since a new user has none.
    edtPassword->setPlaceholderText(QString());
    edtConfirm->setPlaceholderText(QString());
    edtAnswer->setPlaceholderText(QString());
    m_hasAnswer = false;
    chkStoped->setChecked(false);
    chkShowCost->setChecked(false);
    btnApply->setEnabled(false);
    ProposeNewCode();
    edtCode->setFocus();
}

void TfrmSysUserEdit::ProposeNewCode()
{
    const QString code = m_sys.MakeNewCode(TDM_Model_SysUser::MaxCodeQuery(), QStringLiteral("用户编码"));
    // An answer of "-1" is not a code: the field is left empty, and CheckInput refuses to save
    // until the user types one.
    edtCode->setText(code == QLatin1String("-1") ? QString() : code);
}

void TfrmSysUserEdit::LoadPurviewGrid(int userId)
{
    // Rows and remembered marks are dropped together; a mark left from an earlier load would make
    // collectRights compare against the wrong user.
    grdPurview->setRowCount(0);
    m_loadedMarks.clear();
    QString lastGroup;
    bool first = true;
    for (const TDM_Model_SysUser::RightLine &line : m_users.RightLines(userId)) {
        const int id = line.id;
        // A right that is not offered gets no row, so collectRights does not report it and no save
        // from here mentions it.
        if (!m_purview.IsRightOffered(id))
            continue;
        const QString &group = line.group;
        const bool held = line.held;
        const int row = grdPurview->rowCount();
        grdPurview->insertRow(row);
        // The group name stands on the first line of each run. Groups A, A, B show as "A", "",
        // "B"; this relies on lines of one group arriving next to each other, otherwise the name
        // is repeated.
        grdPurview->setItem(row, kRightColGroup, new QTableWidgetItem(first || group != lastGroup ? group : QString()));
        grdPurview->setItem(row, kRightColName, new QTableWidgetItem(line.name));
        auto *mark = new QTableWidgetItem(held ? kAllowed : kRefused);
        mark->setTextAlignment(Qt::AlignCenter);
        grdPurview->setItem(row, kRightColAllowed, mark);
        grdPurview->setItem(row, kRightColId, new QTableWidgetItem(QString::number(id)));
        m_loadedMarks.insert(id, mark->text());
        lastGroup = group;
        first = false;
    }
}

// Pressing twice brings back the loaded mark, and collectRights then treats the line as unchanged.
void TfrmSysUserEdit::ToggleRight(int row)
{
    if (m_readOnly || row < 0 || row >= grdPurview->rowCount())
        return;
    QTableWidgetItem *mark = grdPurview->item(row, kRightColAllowed);
    mark->setText(mark->text() == kAllowed ? kRefused : kAllowed);
}

bool TfrmSysUserEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (edit && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter does not leave an empty code or name field. The key is swallowed, so it does
            // not reach the default button either.
            if ((edit == edtCode || edit == edtName) && edit->text().trimmed().isEmpty())
                return true;
            // Returning true after the move keeps Enter from the dialog, which would otherwise
            // press OK in the middle of the form.
            focusNextChild();
            return true;
        }
        // With Shift, Ctrl or Alt the arrows keep their editing use, such as selecting text or
        // jumping by words.
        const bool plainArrow = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (edit && plainArrow && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const bool left = key->key() == Qt::Key_Left;
            // The code field keeps the caret moves inside its text and leaves
            // only from its ends; the other fields move on at once, so the
            // arrows walk the form like Enter does.
            if (edit == edtCode) {
                // With "105" in the field, Right at position 1 moves the caret, and at position 3
                // it goes to the next field. A selection is left to the edit first, even at an
                // end.
                const bool atEdge = left ? edit->cursorPosition() == 0 : edit->cursorPosition() == edit->text().length();
                if (!atEdge || edit->hasSelectedText())
                    return QDialog::eventFilter(watched, event);
            }
            if (left)
                focusPreviousChild();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks run from the fields alone first, and the lookup of the code comes last. Two empty
// passwords match and pass, which for an existing user means no change.
bool TfrmSysUserEdit::CheckInput()
{
    // Returns false so that each check can show its message, set the focus and leave in one
    // statement.
    auto refuse = [this](const QString &text, QWidget *focus) {
        MessageService::information(text, QStringLiteral("提示"), this);
        focus->setFocus();
        return false;
    };
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty())
        return refuse(QStringLiteral("用户编码不能为空！"), edtCode);
    if (edtName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("用户名不能为空！"), edtName);
    if (edtPassword->text() != edtConfirm->text())
        return refuse(QStringLiteral("密码未被确认，请确保密码和确认密码完全相符！"), edtPassword);
    // The id goes along so that the lookup can tell a user's own code from somebody else's; a new
    // user passes 0.
    if (m_users.CodeTaken(code, m_mode == NewUser ? 0 : m_userId))
        return refuse(QStringLiteral("编码已被使用，请重新输入未使用的编码！"), edtCode);
    return true;
}

// Password and answer are not part of the record; save hands them over separately as typed.
TDM_Model_SysUser::UserRecord TfrmSysUserEdit::collectRecord() const
{
    TDM_Model_SysUser::UserRecord record;
    record.code = edtCode->text().trimmed();
    record.name = edtName->text();
    record.fullName = edtFullName->text();
    record.describe = edtDescribe->text();
    record.question = edtQuestion->text();
    record.roleId = cboRole->currentData().isValid() ? cboRole->currentData().toInt() : kNewUserRole;
    record.stopped = chkStoped->isChecked();
    record.showCost = chkShowCost->isChecked();
    return record;
}

// A new user needs each line, as nothing is stored for him yet. For an update, a right loaded as
// "×" and now "√" is returned as allowed, while one loaded as "√" and still "√" is skipped.
QList<TDM_Model_SysUser::RightMark> TfrmSysUserEdit::collectRights(bool changedOnly) const
{
    QList<TDM_Model_SysUser::RightMark> marks;
    for (int row = 0; row < grdPurview->rowCount(); ++row) {
        const int id = grdPurview->item(row, kRightColId)->text().toInt();
        const QString mark = grdPurview->item(row, kRightColAllowed)->text();
        // Only lines the user changed are written: an untouched read-only
        // right keeps its level.
        if (changedOnly && m_loadedMarks.value(id) == mark)
            continue;
        marks << TDM_Model_SysUser::RightMark{id, mark == kAllowed};
    }
    return marks;
}

void TfrmSysUserEdit::save()
{
    const QString password = edtPassword->text();
    const QString answer = edtAnswer->text();
    if (m_mode == NewUser) {
        // The new id is kept for UserId, but m_mode stays NewUser; a second save without
        // BeginNewUser would add another user.
        m_userId = m_users.AddUser(collectRecord(), password, answer, collectRights(false));
    } else if (m_mode == OwnData) {
        // Own data covers full name, question, password and answer; code, name, rights and the two
        // check boxes are not passed on.
        m_users.UpdateOwnData(m_userId, edtFullName->text(), edtQuestion->text(), password, answer);
    } else {
        const QList<TDM_Model_SysUser::RightMark> changed = collectRights(true);
        m_users.UpdateUser(m_userId, collectRecord(), password, answer, changed);
        // The saved marks become the new base. After "×" to "√" is applied, turning it back to "×"
        // counts as a change and is written by the next save.
        for (const TDM_Model_SysUser::RightMark &m : changed)
            m_loadedMarks.insert(m.purviewId, m.allowed ? kAllowed : kRefused);
    }
    // The flag stays true to the end of the dialog, so Saved still reports a user applied or added
    // before a later Cancel.
    m_saved = true;
    m_hasAnswer = m_hasAnswer || !answer.isEmpty();
}

void TfrmSysUserEdit::btnOKClick()
{
    if (m_readOnly || !CheckInput())
        return;
    save();
    // An existing user is done after one save; the question below is for new users.
    if (m_mode != NewUser) {
        accept();
        return;
    }
    if (MessageService::question(QStringLiteral("增加新用户成功!是否继续增加新用户?"), QStringLiteral("提示"),
                                 MessageService::Buttons::YesNo, this)
        == MessageService::Answer::Yes) {
        // The next user starts with the same marks in the rights grid.
        BeginNewUser();
        return;
    }
    accept();
}

// New users are refused here too, because Apply leaves the dialog open in the same mode and a
// repeated save would add the user again.
void TfrmSysUserEdit::btnApplyClick()
{
    if (m_readOnly || m_mode == NewUser || !CheckInput())
        return;
    save();
    // The typed secrets are cleared after the save, so a following OK passes empty ones and does
    // not set them a second time.
    edtPassword->clear();
    edtConfirm->clear();
    edtAnswer->clear();
    btnApply->setEnabled(false);
}

} // namespace quellix
