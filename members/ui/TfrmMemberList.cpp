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

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The user who may repay credit when only the administrator may.
const QString kMemberListAdminUserID = QStringLiteral("11");

} // namespace

TfrmMemberList::TfrmMemberList(MemberFormServices services, int mode, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_mode(mode)
{
    setObjectName(QStringLiteral("frmMemberList"));
    setWindowTitle(QStringLiteral("顾客信息管理"));
    m_edit.setFields(TDM_Member::MemberFields());
    m_edit.open();
    ShowEditor = [this](int memberId, bool readOnly, MemTable *out) {
        return TfrmMemberInfo::Execute(m_s, memberId, readOnly, out, this);
    };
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

    // The tool bar. Card issuing and the free filter are not offered here;
    // renumbering every customer is not offered either, since the member
    // service hands out one next code and every customer would get it.
    m_tools = new QWidget(this);
    m_tools->setObjectName(QStringLiteral("ToolBar"));
    auto *tools = new QHBoxLayout(m_tools);
    tools->setContentsMargins(0, 0, 0, 0);
    const QList<MemberListBars::Command> commands{
        {"btnAdd", "新增", [this] { btnAddClick(); }},
        {"btnEdit", "修改", [this] { btnEditClick(); }},
        {"btnDelete", "删除", [this] { btnDeleteClick(); }},
        {"btnRemind", "提醒", [this] { btnRemindClick(); }},
        {"btnLog", "消费", [this] { btnLogClick(); }},
        {"btnImage", "图片", [this] { btnImageClick(); }},
        {"btnWeightLoss", "减肥美体", [this] { btnWeightLossClick(); }},
        {"btnCredit", "挂账还款", [this] { btnCreditClick(); }},
        {"btnExtra", "附属记录", [this] { btnExtraClick(); }},
        {"btnExit", "退出", [this] { reject(); }},
    };
    const MemberListBars::Runner runner = [this](const std::function<void()> &command) { runCommand(command); };
    MemberListBars::AddButtons(m_tools, tools, commands, runner);
    tools->addStretch();
    const bool weightLoss = m_s.settings->WeightLossVisible();
    Button(QStringLiteral("btnWeightLoss"))->setVisible(weightLoss);

    // The main menu carries the same commands.
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = m_menu->addMenu(QStringLiteral("顾客(&M)"));
    const QList<std::tuple<const char *, const char *, std::function<void()>>> items{
        {"mnuAdd", "新增(&N)...", [this] { btnAddClick(); }},
        {"mnuEdit", "修改(&E)...", [this] { btnEditClick(); }},
        {"mnuDelete", "删除(&D)", [this] { btnDeleteClick(); }},
        {"mnuRemind", "提醒(&R)", [this] { btnRemindClick(); }},
        {"mnuLog", "顾客消费记录(&L)", [this] { btnLogClick(); }},
        {"mnuImage", "顾客图片记录(I)", [this] { btnImageClick(); }},
        {"mnuWeightLoss", "减肥美体档案(&W)", [this] { btnWeightLossClick(); }},
        {"mnuExtra", "会员附属记录", [this] { btnExtraClick(); }},
        {"mnuExit", "退出(&X)", [this] { reject(); }},
    };
    for (const auto &[name, caption, run] : items) {
        QAction *action = file->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setVisible(QLatin1String(name) != QLatin1String("mnuWeightLoss") || weightLoss);
        connect(action, &QAction::triggered, this, [this, run] { runCommand(run); });
    }

    QHBoxLayout *findBar =
        MemberListBars::FindBar(this, TFram_FindByLookUp::Members, [this] { Find(); }, runner, m_lookUp);

    TDM_Member *member = m_s.member;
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
    // A title click sorts the loaded page, ascending first.
    MemberGrid::BindList(m_grid, member->dxMD_Member, m_columns, m_sortColumn, m_sortDescending,
                         [this] { gridActivated(); }, [this] { Refresh(); });

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_tools);
    layout->addLayout(findBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pager);
    resize(1000, 560);
}

QPushButton *TfrmMemberList::Button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void TfrmMemberList::Execute(const MemberFormServices &services, QWidget *parent)
{
    TfrmMemberList list(services, Manage, parent);
    list.Prepare();
    list.exec();
}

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
    const bool keepMenus = services.context->Purview(301) != 0;
    const QString result = SelectMember(services, !keepMenus, parent);
    return result.isEmpty() ? 0 : Tvx_StrTools::GetParamValue(result, QStringLiteral("MemberID")).toInt();
}

void TfrmMemberList::HideMenus()
{
    m_menu->clear();
    m_tools->setVisible(false);
    m_tools->setEnabled(false);
}

void TfrmMemberList::Prepare()
{
    const QString last = m_s.member->GetLastMemberFindItem();
    if (last.isEmpty())
        m_lookUp->SetFieldIndex(0);
    else
        m_lookUp->SetFieldText(last);
    if (m_lookUp->FieldCombo()->currentIndex() < 0)
        m_lookUp->SetFieldIndex(0);
    if (m_mode == Manage)
        runCommand([this] { m_pager->Click(MemberLogPager::First); });
    else
        Refresh();
}

void TfrmMemberList::Find()
{
    m_s.member->SetLastMemberFindItem(m_lookUp->GetFieldText());
    m_pager->PageList()->clear();
    m_pager->Click(MemberLogPager::First);
    m_grid->setFocus();
}

void TfrmMemberList::LoadPage(int page)
{
    {
        TDM_Member::Wait wait(*m_s.member, QStringLiteral("正在组织数据，请稍等... ..."));
        m_s.member->GetMemberByLookUp(m_lookUp->LastLookUp(), (page - 1) * PageSize, PageSize);
    }
    m_sortColumn = -1;
    Refresh();
}

void TfrmMemberList::Refresh() { MemberGrid::Fill(m_grid, m_s.member->dxMD_Member, m_columns); }

int TfrmMemberList::currentID() const
{
    MemTable &page = m_s.member->dxMD_Member;
    return page.isActive() && !page.isEmpty() ? page.asInteger(QStringLiteral("ID")) : 0;
}

QString TfrmMemberList::currentText(const QString &field) const { return m_s.member->dxMD_Member.asString(field); }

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

void TfrmMemberList::runCommand(const std::function<void()> &command) { MemberGrid::Run(this, command); }

void TfrmMemberList::needRight(int functionId) const
{
    if (m_s.context->Purview(functionId) == 0)
        throw Exception(QStringLiteral("没有操作权限"));
}

void TfrmMemberList::copyEdited(bool append)
{
    MemTable &page = m_s.member->dxMD_Member;
    if (m_edit.isEmpty())
        return;
    m_edit.first();
    if (append)
        page.append();
    else
        page.edit();
    // Past the record number both tables begin with, by position.
    for (int i = 1; i < m_edit.fieldCount() && i < page.fieldCount(); ++i)
        if (!page.field(i).readOnly)
            page.setValue(i, m_edit.value(i));
    page.post();
    Refresh();
}

void TfrmMemberList::btnAddClick()
{
    needRight(326);
    if (ShowEditor(0, false, &m_edit) > 0)
        copyEdited(true);
}

void TfrmMemberList::btnEditClick()
{
    const int id = currentID();
    if (id == 0)
        return;
    if (m_s.member->dxMD_Member.asInteger(QStringLiteral("ShopID")) != (m_s.context->ShopID()))
        throw Exception(QStringLiteral("该顾客不是本店的顾客"));
    const bool readOnly = m_s.context->Purview(323) == 0;
    if (ShowEditor(id, readOnly, &m_edit) > 0)
        copyEdited(false);
}

void TfrmMemberList::btnDeleteClick()
{
    needRight(324);
    const int id = currentID();
    if (id == 0)
        return;
    MemTable &page = m_s.member->dxMD_Member;
    if (page.asInteger(QStringLiteral("CardCount")) >= 1)
        throw Exception(QStringLiteral("不能删除,该顾客已办理会员卡"));
    if (page.asFloat(QStringLiteral("MoneySurplus")) < 0)
        throw Exception(QStringLiteral("不能删除,该顾客有挂账"));
    if (MessageService::question(QStringLiteral("是否确定要删除顾客：") + currentText(QStringLiteral("Name"))
                                     + QLatin1Char(' ') + currentText(QStringLiteral("Code")),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    if (TFram_MemberInfo::DeleteMember(m_s, id)) {
        if (page.locate(QStringLiteral("ID"), id))
            page.remove();
        Refresh();
        MessageService::information(QStringLiteral("删除成功"), MessageService::hintCaption(), this);
    }
}

void TfrmMemberList::btnRemindClick()
{
    TfrmMemberRemindList::Execute(m_s, currentID(), m_s.context->BusinessDate(), this);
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
    if (!m_s.member->dxMD_Member.isEmpty())
        TfrmMember_Info_WeightLoss::Execute(m_s, currentID(), currentText(QStringLiteral("Name")), this);
}

void TfrmMemberList::OpenCreditRepayment(const MemberFormServices &services, int memberId, const QString &memberName,
                                         QWidget *parent)
{
    bool printBill = services.settings->GetRepaymentPrintBill();
    const bool adminOnly = services.settings->NeedVerifyMemberCredit();
    const bool canRepay = !adminOnly || (services.context->UserID() == kMemberListAdminUserID);
    services.screens->ShowCreditAccount(memberId, memberName, printBill, canRepay, parent);
    services.settings->SetRepaymentPrintBill(printBill);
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
    m_s.screens->ShowExtraRecords(currentID(), this);
}

void TfrmMemberList::gridActivated()
{
    if (m_mode == Select)
        accept();
    else
        runCommand([this] { btnEditClick(); });
}

void TfrmMemberList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->hasFocus()) {
        gridActivated();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quellix
