/*
 * Lists one customer's consumption log page by page and starts adding, editing and deleting
 * entries. The pager asks the member service for the row count and has it load a page into the
 * module's log table, from which Refresh fills the grid. Selecting a grid row moves the table to
 * the same row, and the edit and delete commands act on that current row. The table is shared with
 * the entry dialog, so its changes show after a Refresh without loading the page again.
 */
#include "TfrmMemberLogList.h"

#include "MemberLogPager.h"
#include "TfrmMemberLog.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberLogList::TfrmMemberLogList(MemberFormServices services, int memberId, const QString &memberName,
                                     QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_memberId(memberId), m_memberName(memberName)
{
    setObjectName(QStringLiteral("frmMemberLogList"));
    setWindowTitle(QStringLiteral("顾客消费记录(列表)"));
    ShowEntry = [this](int mode) {
        TfrmMemberLog::Execute(m_s, mode, m_memberId, m_memberName, this);
    };
    m_columns = {{QStringLiteral("MemberName"), QStringLiteral("顾客"), {}},
                 {QStringLiteral("RegDate"), QStringLiteral("消费日期"), &MemberGrid::DateTimeText},
                 {QStringLiteral("Item"), QStringLiteral("消费项目"), {}},
                 {QStringLiteral("ItemMoney"), QStringLiteral("消费金额"), {}},
                 {QStringLiteral("AddProduct"), QStringLiteral("所用产品"), {}},
                 {QStringLiteral("Employee"), QStringLiteral("服务人员"), {}},
                 {QStringLiteral("FeedBack"), QStringLiteral("回访信息"), {}},
                 {QStringLiteral("CreateMan"), QStringLiteral("创建人"), {}},
                 {QStringLiteral("CreateTime"), QStringLiteral("创建时间"), &MemberGrid::DateTimeText},
                 {QStringLiteral("EditMan"), QStringLiteral("修改人"), {}},
                 {QStringLiteral("EditTime"), QStringLiteral("修改时间"), &MemberGrid::DateTimeText}};

    TDM_Member *member = &m_s.member;
    // The first callback supplies the total number of entries, the second loads the given number
    // of rows from a start position and redraws the grid.
    m_pager = new MemberLogPager([this, member] { return member->GetMemberLogCount(m_memberId); },
                                 [this, member](int first, int rows) {
                                     member->LoadMemberLog(m_memberId, first, rows);
                                     Refresh();
                                 },
                                 this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdLog"));
    MemberGrid::Setup(m_grid, m_columns);
    // These are the three time columns, RegDate, CreateTime and EditTime; the indexes follow the
    // order of m_columns and must change with it.
    for (int column : {1, 8, 10})
        m_grid->setColumnWidth(column, 140);
    // Grid and table rows correspond by index. The check skips -1, sent when no cell is current,
    // and rows the table does not hold.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this, member](int row) {
        if (row >= 0 && row < member->dxMD_MemberLog.rowCount())
            member->dxMD_MemberLog.moveTo(row);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { btnEditClick(); });

    auto *tools = new QHBoxLayout;
    const QList<QPair<QString, std::function<void()>>> buttons{
        {QStringLiteral("增加"), [this] { btnAddClick(); }},
        {QStringLiteral("修改"), [this] { btnEditClick(); }},
        {QStringLiteral("删除"), [this] { DeleteRow(); }},
        // The consumption log offers no export.
        {QStringLiteral("导出"), [] {}},
        {QStringLiteral("关闭"), [this] { reject(); }},
    };
    // Paired with the buttons above by index, so both lists need the same order and length.
    const char *names[] = {"btnAdd", "btnEdit", "btnDelete", "btnExport", "btnClose"};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons[i].first, this);
        b->setObjectName(QLatin1String(names[i]));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, buttons[i].second);
        tools->addWidget(b);
    }
    tools->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pager);
    resize(960, 520);
}

// The log table belongs to the member module and outlives this dialog, so a pending edit is
// dropped and the table closed here.
TfrmMemberLogList::~TfrmMemberLogList()
{
    m_s.member.dxMD_MemberLog.cancel();
    m_s.member.dxMD_MemberLog.close();
}

void TfrmMemberLogList::Prepare()
{
    try {
        m_pager->Click(MemberLogPager::First);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Runs after a failed load too, so the grid matches whatever the table holds.
    Refresh();
}

void TfrmMemberLogList::Refresh() { MemberGrid::Fill(m_grid, m_s.member.dxMD_MemberLog, m_columns); }

void TfrmMemberLogList::btnAddClick()
{
    ShowEntry(TfrmMemberLog::ModeNew);
    Refresh();
}

void TfrmMemberLogList::btnEditClick()
{
    // The entry dialog edits the table's current row, so an open table with at least one row is
    // required.
    MemTable &log = m_s.member.dxMD_MemberLog;
    if (!log.isActive() || log.isEmpty())
        return;
    ShowEntry(TfrmMemberLog::ModeEdit);
    Refresh();
}

void TfrmMemberLogList::DeleteRow()
{
    MemTable &log = m_s.member.dxMD_MemberLog;
    if (!log.isActive() || log.isEmpty())
        return;
    MemberLogPager::ConfirmAndDelete(this, [this, &log] {
        // The service deletes first; the local row goes only after it agrees, so a refusal leaves
        // table and grid as they were.
        if (!m_s.member.DeleteMemberLog())
            return false;
        log.remove();
        Refresh();
        return true;
    });
}

void TfrmMemberLogList::Execute(const MemberFormServices &services, int memberId, const QString &memberName,
                                QWidget *parent)
{
    TfrmMemberLogList list(services, memberId, memberName, parent);
    list.Prepare();
    list.exec();
}

} // namespace quellix
