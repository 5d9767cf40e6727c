/*
 * Lists the system users in a grid and offers adding, viewing, disabling and fingerprint
 * enrolment. The grid links the screen to the data: LoadUsers writes each id into a hidden column,
 * and CurrentUserId reads it back for the handlers, with 0 for no selection. Adding, viewing and
 * disabling end in another LoadUsers, so the grid is filled afresh from the model. Read-only mode
 * blocks adding and disabling and is passed on to the editor when a user is viewed.
 */
#include "TfrmSysUser.h"

#include "core/widgets/HandlerGuard.h"
#include "TDM_Model_SysUser.h"
#include "TfrmSysUserEdit.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
// The numbers follow the order of the header labels in the constructor and its column count of 6;
// a new column needs all three changed together.
constexpr int kColCode = 0, kColName = 1, kColRole = 2, kColStoped = 3, kColState = 4, kColId = 5;
// Users with these two ids can be neither opened nor disabled from this dialog; btnViewClick and
// btnStopClick both ask here first.
bool isDefaultUser(int id) { return id == 1 || id == 11; }
} // namespace

TfrmSysUser::TfrmSysUser(TDMSys &sys, TDMBasicDataPurview &purview, TDM_Model_SysUser &users, bool readOnly,
                         QWidget *parent)
    : QDialog(parent), m_sys(sys), m_purview(purview), m_users(users), m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("系统用户"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *heading = new QLabel(QStringLiteral("系统用户管理"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);

    grdUsers = new QTableWidget(0, 6, this);
    grdUsers->setHorizontalHeaderLabels({QStringLiteral("用户编码"), QStringLiteral("登陆名"), QStringLiteral("用户角色"),
                                         QStringLiteral("禁用"), QStringLiteral("用户状态"), QStringLiteral("ID")});
    grdUsers->setColumnHidden(kColId, true);
    grdUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsers->verticalHeader()->setVisible(false);
    grdUsers->horizontalHeader()->setSectionResizeMode(kColName, QHeaderView::Stretch);
    chkAll = new QCheckBox(QStringLiteral("包含禁用用户"), this);

    btnAdd = new QPushButton(QStringLiteral("增加用户(&A)"), this);
    btnView = new QPushButton(QStringLiteral("用户权限(&V)"), this);
    btnStop = new QPushButton(QStringLiteral("禁用(&S)"), this);
    btnEnroll = new QPushButton(QStringLiteral("指纹登记(&E)"), this);
    btnQuit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    btnView->setDefault(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnView, btnStop, btnEnroll})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnQuit);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(grdUsers);
    left->addWidget(chkAll);
    body->addLayout(left, 1);
    body->addLayout(buttons);
    lblStatus = new QLabel(this);
    lblStatus->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(body, 1);
    layout->addWidget(lblStatus);
    resize(640, 440);

    // The add and disable handlers test m_readOnly as well, so they do not depend on the buttons'
    // state. Viewing stays available.
    if (m_readOnly) {
        btnAdd->setEnabled(false);
        btnStop->setEnabled(false);
    }
    connect(chkAll, &QCheckBox::toggled, this, [this] { HandlerGuard::Run(&m_sys, [this] { LoadUsers(); }); });
    connect(btnView, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { btnViewClick(); }); });
    connect(grdUsers, &QTableWidget::cellDoubleClicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { btnViewClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { btnAddClick(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { btnStopClick(); }); });
    // The fingers of the chosen user, through the fingerprint module.
    connect(btnEnroll, &QPushButton::clicked, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            EnrollUser(CurrentUserId());
        });
    });
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it reads chkAll and fills grdUsers and lblStatus. It runs outside
    // HandlerGuard here, so an exception from the query reaches whoever creates the dialog.
    LoadUsers();
}

// The enrolment settings are read at each show, so a change to them appears the next time the
// dialog is shown.
void TfrmSysUser::showEvent(QShowEvent *event)
{
    btnEnroll->setVisible(m_sys.GetEnrollEnabled());
    btnEnroll->setEnabled(m_sys.CanUseEnroll());
    QDialog::showEvent(event);
}

void TfrmSysUser::LoadUsers()
{
    // Taken before the rows are cleared, since clearing loses the selection. On the first call the
    // grid is empty and this is 0.
    const int keep = CurrentUserId();
    grdUsers->setRowCount(0);
    for (const TDM_Model_SysUser::ListedUser &user : m_users.ListUsers(chkAll->isChecked())) {
        const int row = grdUsers->rowCount();
        grdUsers->insertRow(row);
        grdUsers->setItem(row, kColCode, new QTableWidgetItem(user.code));
        grdUsers->setItem(row, kColName, new QTableWidgetItem(user.name));
        grdUsers->setItem(row, kColRole, new QTableWidgetItem(user.role));
        grdUsers->setItem(row, kColStoped, new QTableWidgetItem(user.stopped ? QStringLiteral("√") : QString()));
        grdUsers->setItem(row, kColState, new QTableWidgetItem(user.state));
        grdUsers->setItem(row, kColId, new QTableWidgetItem(QString::number(user.id)));
        if (user.id == keep)
            grdUsers->selectRow(row);
    }
    // No row is current yet when the former user is no longer listed, for example a disabled one
    // after chkAll was unticked. The first row is then chosen, so the buttons have a user to act
    // on.
    if (grdUsers->currentRow() < 0 && grdUsers->rowCount() > 0)
        grdUsers->selectRow(0);
    lblStatus->setText(QStringLiteral("当前用户共有") + QString::number(grdUsers->rowCount()) + QStringLiteral("个！"));
}

int TfrmSysUser::CurrentUserId() const
{
    const int row = grdUsers->currentRow();
    if (row < 0 || !grdUsers->item(row, kColId))
        return 0;
    return grdUsers->item(row, kColId)->text().toInt();
}

void TfrmSysUser::btnViewClick()
{
    const int id = CurrentUserId();
    if (id == 0)
        return;
    if (isDefaultUser(id)) {
        MessageService::information(QStringLiteral("系统默认用户不能查看！"), QStringLiteral("提示"), this);
        return;
    }
    TfrmSysUserEdit editor(m_sys, m_purview, m_users, TfrmSysUserEdit::ViewUser, id, m_readOnly, this);
    editor.exec();
    // Reloads without looking at the editor's result; LoadUsers finds the same user again by id,
    // even if the rows changed their order.
    LoadUsers();
}

void TfrmSysUser::btnAddClick()
{
    if (m_readOnly)
        return;
    TfrmSysUserEdit editor(m_sys, m_purview, m_users, TfrmSysUserEdit::NewUser, 0, false, this);
    editor.exec();
    // The selection goes back to the user chosen before, not to the one just added.
    LoadUsers();
}

void TfrmSysUser::btnStopClick()
{
    if (m_readOnly)
        return;
    const int id = CurrentUserId();
    if (id == 0)
        return;
    if (isDefaultUser(id)) {
        MessageService::information(QStringLiteral("该用户是系统默认用户，不能禁用！"), QStringLiteral("提示"), this);
        return;
    }
    // The cell exists at this point: a nonzero id was read from the current row, and LoadUsers
    // fills each column of the rows it inserts.
    const QString name = grdUsers->item(grdUsers->currentRow(), kColName)->text();
    if (MessageService::question(QStringLiteral("您将把用户“%1”禁用,是否继续？").arg(name), QStringLiteral("提示"),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    if (grdUsers->rowCount() < 2) {
        MessageService::information(QStringLiteral("您不能将系统最后一个用户禁用！"), QStringLiteral("提示"), this);
        return;
    }
    m_users.StopUser(id);
    LoadUsers();
}

} // namespace quellix
