/*
 * Lists customers a page at a time, offers the commands for the selected one, and doubles as a
 * picker that returns the selection. The member service's table dxMD_Member holds the loaded page,
 * and its current row is the selection that currentID, currentText and the commands read. A search
 * goes from the find bar through the pager to LoadPage, which fills that table and redraws the
 * grid. Add and edit get the editor's row back in m_edit, and copyEdited puts it into the page
 * without loading the page again. Prepare has to run before the window is shown.
 */
#include "TfrmMemberList.h"

#include "MemberListBars.h"
#include "MemberLogPager.h"
#include "TFram_FindByLookUp.h"
#include "TFram_MemberInfo.h"
#include "TfrmMemberImageLog.h"
#include "TfrmMemberInfo.h"
#include "TfrmMemberLogList.h"
#include "TfrmMemberRemindList.h"
#include "TfrmMember_Info_WeightLoss.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/TDM_Member.h"
#include "core/widgets/FrozenColumns.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The user who may repay credit when only the administrator may.
const QString kMemberListAdminUserID = QStringLiteral("11");

} // namespace

TfrmMemberList::TfrmMemberList(MemberFormServices services, int mode, QWidget *parent)
    : TfListFormBase(parent), m_s(std::move(services)), m_mode(mode)
{
    setObjectName(QStringLiteral("frmMemberList"));
    setWindowTitle(QStringLiteral("顾客信息管理"));
    // Needs its fields before the first edit, because the editor fills it by field position.
    m_edit.setFields(TDM_Member::MemberFields());
    m_edit.open();
    // Add and edit both open the editor through this callback. A replacement has to keep the
    // contract: return the saved id, or 0 when nothing was saved, and fill `out`.
    ShowEditor = [this](int memberId, bool readOnly, MemTable *out) {
        return TfrmMemberInfo::Execute(m_s, memberId, readOnly, out, this);
    };
    // The column order is relied on below: 15 and 17 are the two times that get a wider column,
    // and the first five columns are frozen.
    m_columns = {{QStringLiteral("Code"), QStringLiteral("顾客编码"), {}},
                 {QStringLiteral("Name"), QStringLiteral("顾客姓名"), {}},
                 {QStringLiteral("Sex"), QStringLiteral("性别"), {}},
                 {QStringLiteral("Birth"), QStringLiteral("生日"), {}},
                 {QStringLiteral("IsCNBirth"), QStringLiteral("农历"), &MemberGrid::YesMark},
                 {QStringLiteral("ShortCode"), QStringLiteral("拼音简码"), {}},
                 {QStringLiteral("MoneySurplus"), QStringLiteral("挂账余额"), {}},
                 {QStringLiteral("MobilePhone"), QStringLiteral("移动电话"), {}},
                 {QStringLiteral("Tel"), QStringLiteral("联系电话"), {}},
                 {QStringLiteral("CardCount"), QStringLiteral("办卡数"), {}},
                 {QStringLiteral("CardID"), QStringLiteral("身份证号"), {}},
                 {QStringLiteral("Address"), QStringLiteral("地址"), {}},
                 {QStringLiteral("PostCode"), QStringLiteral("邮编"), {}},
                 {QStringLiteral("Remark"), QStringLiteral("备注"), {}},
                 {QStringLiteral("CreateMan"), QStringLiteral("创建人"), {}},
                 {QStringLiteral("CreateTime"), QStringLiteral("创建时间"), &MemberGrid::DateTimeText},
                 {QStringLiteral("EditMan"), QStringLiteral("修改人"), {}},
                 {QStringLiteral("EditTime"), QStringLiteral("修改时间"), &MemberGrid::DateTimeText}};

    // The menu and the tool bar carry the same commands; the credit
    // repayment stands on the tool bar only. Card issuing and the free
    // filter are not offered here; renumbering every customer is not offered
    // either, since the member service hands out one next code and every
    // customer would get it.
    QMenu *file = addListMenu(QStringLiteral("顾客(&M)"));
    // One entry feeds a menu item and its tool button, so both run the same handler. The captions
    // are UTF-8 and go through fromUtf8; the object names are plain ASCII.
    const struct
    {
        const char *menuName, *menuText, *toolName, *toolText;
        std::function<void()> run;
    } commands[] = {
        {"mnuAdd", "新增(&N)...", "btnAdd", "新增", [this] { btnAddClick(); }},
        {"mnuEdit", "修改(&E)...", "btnEdit", "修改", [this] { btnEditClick(); }},
        {"mnuDelete", "删除(&D)", "btnDelete", "删除", [this] { btnDeleteClick(); }},
        {"mnuRemind", "提醒(&R)", "btnRemind", "提醒", [this] { btnRemindClick(); }},
        {"mnuLog", "顾客消费记录(&L)", "btnLog", "消费", [this] { btnLogClick(); }},
        {"mnuImage", "顾客图片记录(I)", "btnImage", "图片", [this] { btnImageClick(); }},
        {"mnuWeightLoss", "减肥美体档案(&W)", "btnWeightLoss", "减肥美体", [this] { btnWeightLossClick(); }},
        {"mnuCredit", "挂账还款", "btnCredit", "挂账还款", [this] { btnCreditClick(); }},
        {"mnuExtra", "会员附属记录", "btnExtra", "附属记录", [this] { btnExtraClick(); }},
    };
    const bool weightLoss = m_s.settings.WeightLossVisible();
    for (const auto &c : commands) {
        QAction *command = addCommand(file, QString::fromUtf8(c.menuText), QString::fromUtf8(c.toolText), c.run);
        command->setObjectName(QLatin1String(c.menuName));
        QAction *tool = toolActionOf(command);
        // Button() finds the tool buttons by these names, so renaming one here breaks the lookup.
        listToolBar()->widgetForAction(tool)->setObjectName(QLatin1String(c.toolName));
        // The setting hides the weight-loss command in both places. The credit command loses its
        // menu item alone: its tool button stays visible.
        const bool shown = QLatin1String(c.toolName) != QLatin1String("btnWeightLoss") || weightLoss;
        command->setVisible(shown && QLatin1String(c.menuName) != QLatin1String("mnuCredit"));
        tool->setVisible(shown);
    }
    QAction *exit = addExitCommand(file, QStringLiteral("退出(&X)"), QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    listToolBar()->widgetForAction(toolActionOf(exit))->setObjectName(QStringLiteral("btnExit"));
    listMenuBar()->setObjectName(QStringLiteral("MainMenu"));
    listToolBar()->setObjectName(QStringLiteral("ToolBar"));
    const MemberListBars::Runner runner = [this](const std::function<void()> &command) { runGuarded(command); };

    QHBoxLayout *findBar =
        MemberListBars::FindBar(this, TFram_FindByLookUp::Members, [this] { Find(); }, runner, m_lookUp);

    TDM_Member *member = &m_s.member;
    // The pager gets three things from the list: a count for the current search, a redraw, and
    // LoadPage for the page it wants.
    m_pager = MemberListBars::ListPager(
        this, [this, member] { return member->GetMemberTotalRecordsByLookUp(m_lookUp->GetLookUp()); },
        member->dxMD_Member, [this] { Refresh(); }, [this](int page) { LoadPage(page); }, PageSize);
    m_pager->SizeLabel()->setText(QStringLiteral("页　每页的最大记录数是") + QString::number(PageSize)
                                  + QStringLiteral("条"));

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdMember"));
    MemberGrid::Setup(m_grid, m_columns);
    for (int column : {15, 17})
        m_grid->setColumnWidth(column, 140);
    // Code, name, sex and birthday stay beside the figures scrolled to.
    FrozenColumns::Attach(m_grid, 5);
    // A title click sorts the loaded page, ascending first.
    MemberGrid::BindList(m_grid, member->dxMD_Member, m_columns, m_sortColumn, m_sortDescending,
                         [this] { gridActivated(); }, [this] { Refresh(); });

    QVBoxLayout *layout = layOutList();
    layout->addLayout(findBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pager);
    resize(1000, 560);
}

// Gives null when no tool button has that name.
QAbstractButton *TfrmMemberList::Button(const QString &objectName) const
{
    return listToolBar()->findChild<QAbstractButton *>(objectName);
}

QWidget *TfrmMemberList::ToolBar() const { return listToolBar(); }

void TfrmMemberList::Execute(const MemberFormServices &services, QWidget *parent)
{
    TfrmMemberList list(services, Manage, parent);
    list.Prepare();
    list.exec();
}

// Empty when the user cancels or accepts with no row selected. The result is read after exec(),
// while the service's table still stands on the chosen row.
QString TfrmMemberList::SelectMember(const MemberFormServices &services, bool hideMenus, QWidget *parent)
{
    TfrmMemberList list(services, Select, parent);
    if (hideMenus)
        list.HideMenus();
    list.Prepare();
    return list.exec() == QDialog::Accepted ? list.Result() : QString();
}

int TfrmMemberList::SelectMemberID(const MemberFormServices &services, QWidget *parent)
{
    // Users without function 301 get the picker without menus and tool bar.
    const bool keepMenus = services.context.Purview(301) != 0;
    const QString result = SelectMember(services, !keepMenus, parent);
    // Takes the id back out of the text Result() built: a row with ID 57 gives 57. An empty result
    // gives 0, as does an id that is no number.
    return result.isEmpty() ? 0 : Tvx_StrTools::GetParamValue(result, QStringLiteral("MemberID")).toInt();
}

// One way only: the menus are removed from the bar, and nothing here puts them back.
void TfrmMemberList::HideMenus()
{
    listMenuBar()->clear();
    listToolBar()->setVisible(false);
    listToolBar()->setEnabled(false);
}

// Starts with the search field used last. When none is remembered, or the remembered text matches
// no entry, the first field is taken.
void TfrmMemberList::Prepare()
{
    const QString last = m_s.member.GetLastMemberFindItem();
    if (last.isEmpty())
        m_lookUp->SetFieldIndex(0);
    else
        m_lookUp->SetFieldText(last);
    if (m_lookUp->FieldCombo()->currentIndex() < 0)
        m_lookUp->SetFieldIndex(0);
    // Managing loads the first page at once. The picker merely draws the rows the service's table
    // already holds and leaves the search to the user.
    if (m_mode == Manage)
        runGuarded([this] { m_pager->Click(MemberLogPager::First); });
    else
        Refresh();
}

// Remembers the search field for the next opening, drops the page list of the previous search and
// goes to the first page. The focus then moves to the grid, so that Enter acts on the selected
// row.
void TfrmMemberList::Find()
{
    m_s.member.SetLastMemberFindItem(m_lookUp->GetFieldText());
    m_pager->PageList()->clear();
    m_pager->Click(MemberLogPager::First);
    m_grid->setFocus();
}

void TfrmMemberList::LoadPage(int page)
{
    {
        // The inner block ends the wait before the grid is redrawn, and also when loading throws.
        TDM_Member::Wait wait(m_s.member, QStringLiteral("正在组织数据，请稍等... ..."));
        // Pages count from 1 and the offset from 0: with 50 rows a page, page 3 would start at row
        // 100.
        m_s.member.GetMemberByLookUp(m_lookUp->LastLookUp(), (page - 1) * PageSize, PageSize);
    }
    // The new page has not been sorted by a title click, so the column remembered from the
    // previous page no longer applies.
    m_sortColumn = -1;
    Refresh();
}

void TfrmMemberList::Refresh() { MemberGrid::Fill(m_grid, m_s.member.dxMD_Member, m_columns); }

// 0 means no selection, whether the table is closed or empty. The commands test for it before they
// act on a customer.
int TfrmMemberList::currentID() const
{
    MemTable &page = m_s.member.dxMD_Member;
    return page.isActive() && !page.isEmpty() ? page.asInteger(QStringLiteral("ID")) : 0;
}

QString TfrmMemberList::currentText(const QString &field) const { return m_s.member.dxMD_Member.asString(field); }

// Packs id, code and name of the current row into one parameter text; SelectMemberID reads the id
// back from it. No selection gives an empty text.
QString TfrmMemberList::Result() const
{
    if (currentID() == 0)
        return QString();
    QString result;
    Tvx_StrTools::SetParamValue(result, QStringLiteral("MemberID"), QString::number(currentID()));
    Tvx_StrTools::SetParamValue(result, QStringLiteral("MemberCode"), currentText(QStringLiteral("Code")));
    Tvx_StrTools::SetParamValue(result, QStringLiteral("MemberName"), currentText(QStringLiteral("Name")));
    return result;
}

void TfrmMemberList::runGuarded(const std::function<void()> &work) { MemberGrid::Run(this, work); }

// Throws instead of returning a flag, so a call at the top of a command stops the rest of it.
void TfrmMemberList::needRight(int functionId) const
{
    if (m_s.context.Purview(functionId) == 0)
        throw Exception(QStringLiteral("没有操作权限"));
}

// Brings the editor's row into the loaded page, as a new row or over the current one. For an edit
// the page must still stand on the row the editor was opened for. An empty m_edit changes nothing.
void TfrmMemberList::copyEdited(bool append)
{
    MemTable &page = m_s.member.dxMD_Member;
    if (m_edit.isEmpty())
        return;
    m_edit.first();
    if (append)
        page.append();
    else
        page.edit();
    // Past the record number both tables begin with, by position. The
    // editor does not count the customer's cards: the row keeps its count
    // (a new customer has none).
    const int cardCount = page.fieldIndex(QStringLiteral("CardCount"));
    // Stops at the shorter table and skips the page's read-only fields, which keep what they had.
    for (int i = 1; i < m_edit.fieldCount() && i < page.fieldCount(); ++i) {
        if (page.field(i).readOnly)
            continue;
        if (i == cardCount && m_edit.value(i).isNull())
            page.setValue(i, append ? QVariant(0) : page.value(i));
        else
            page.setValue(i, m_edit.value(i));
    }
    page.post();
    // The grid is a copy of the table, so the posted row shows only after a redraw.
    Refresh();
}

void TfrmMemberList::btnAddClick()
{
    needRight(326);
    // The editor fills m_edit on cancel as well, so the returned id decides whether the row is
    // taken over.
    if (ShowEditor(0, false, &m_edit) > 0)
        copyEdited(true);
}

void TfrmMemberList::btnEditClick()
{
    const int id = currentID();
    if (id == 0)
        return;
    // A customer of another shop cannot be opened here, not even for reading.
    if (m_s.member.dxMD_Member.asInteger(QStringLiteral("ShopID")) != (m_s.context.ShopID()))
        throw Exception(QStringLiteral("该顾客不是本店的顾客"));
    // Without right 323 the editor still opens, but read-only. Nothing can be saved then, so the
    // id is 0 and the page stays as it is.
    const bool readOnly = m_s.context.Purview(323) == 0;
    if (ShowEditor(id, readOnly, &m_edit) > 0)
        copyEdited(false);
}

// The checks run from right to selection to cards to credit, and the user is asked after they have
// passed. A refusal therefore comes before the question.
void TfrmMemberList::btnDeleteClick()
{
    needRight(324);
    const int id = currentID();
    if (id == 0)
        return;
    MemTable &page = m_s.member.dxMD_Member;
    if (page.asInteger(QStringLiteral("CardCount")) >= 1)
        throw Exception(QStringLiteral("不能删除,该顾客已办理会员卡"));
    // A negative balance is money owed: -50 blocks the deletion, while 0 or a positive balance
    // lets it go on.
    if (page.asFloat(QStringLiteral("MoneySurplus")) < 0)
        throw Exception(QStringLiteral("不能删除,该顾客有挂账"));
    if (MessageService::question(QStringLiteral("是否确定要删除顾客：") + currentText(QStringLiteral("Name"))
                                     + QLatin1Char(' ') + currentText(QStringLiteral("Code")),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    if (TFram_MemberInfo::DeleteMember(m_s, id)) {
        // The row is looked up by id again, so the removal does not depend on where the table
        // stands after the call. If the row is no longer in the page, nothing is removed.
        if (page.locate(QStringLiteral("ID"), id))
            page.remove();
        Refresh();
        MessageService::information(QStringLiteral("删除成功"), MessageService::hintCaption(), this);
    }
}

void TfrmMemberList::btnRemindClick()
{
    // Opens without a selection too, with 0 as the customer id.
    TfrmMemberRemindList::Execute(m_s, currentID(), m_s.context.BusinessDate(), this);
}

void TfrmMemberList::btnLogClick()
{
    if (currentID() > 0)
        TfrmMemberLogList::Execute(m_s, currentID(), currentText(QStringLiteral("Name")), this);
}

void TfrmMemberList::btnImageClick()
{
    if (currentID() > 0)
        TfrmMemberImageLog::Execute(m_s, currentID(), currentText(QStringLiteral("Name")), this);
}

void TfrmMemberList::btnWeightLossClick()
{
    if (!m_s.member.dxMD_Member.isEmpty())
        TfrmMember_Info_WeightLoss::Execute(m_s, currentID(), currentText(QStringLiteral("Name")), this);
}

// Uses no state of the list window; the caller passes the services and the customer.
void TfrmMemberList::OpenCreditRepayment(const MemberFormServices &services, int memberId, const QString &memberName,
                                         QWidget *parent)
{
    bool printBill = services.settings.GetRepaymentPrintBill();
    const bool adminOnly = services.settings.NeedVerifyMemberCredit();
    // With the setting off everyone may repay; with it on, just the user whose id equals
    // kMemberListAdminUserID. The screen opens either way and is told through canRepay.
    const bool canRepay = !adminOnly || (services.context.UserID() == kMemberListAdminUserID);
    services.screens.ShowCreditAccount(memberId, memberName, printBill, canRepay, parent);
    // Writes the print choice back once the screen has returned, so the next repayment starts from
    // it.
    services.settings.SetRepaymentPrintBill(printBill);
}

void TfrmMemberList::btnCreditClick()
{
    if (currentID() > 0)
        OpenCreditRepayment(m_s, currentID(), currentText(QStringLiteral("Name")), this);
}

void TfrmMemberList::btnExtraClick()
{
    if (currentID() == 0)
        throw Exception(QStringLiteral("没有选择顾客"));
    m_s.screens.ShowExtraRecords(currentID(), this);
}

// In the picker, activating a row accepts the dialog, and SelectMember then reads Result(). In the
// managing window it opens the editor, guarded because btnEditClick can throw.
void TfrmMemberList::gridActivated()
{
    if (m_mode == Select)
        accept();
    else
        runGuarded([this] { btnEditClick(); });
}

void TfrmMemberList::keyPressEvent(QKeyEvent *event)
{
    // Enter counts as activating the row while the grid has the focus. Elsewhere the key goes on
    // to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->hasFocus()) {
        gridActivated();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quellix
