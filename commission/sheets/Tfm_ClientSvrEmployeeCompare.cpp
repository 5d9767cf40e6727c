/*
 * Downloads the server's employees, has m_sync compare them with the local ones, and either lists
 * the result or deletes the server-only employees. Both paths start with StartDownload, since the
 * grid and the deletion draw on the comparison it builds. Changing the filter only rereads that
 * comparison, without another download.
 */
#include "Tfm_ClientSvrEmployeeCompare.h"
#include "core/common/IWaitingCall.h"

#include "commission/CommissionStores.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString mark(bool on) { return on ? QStringLiteral("√") : QString(); }

} // namespace

// services.stores must be set, as m_sync is taken from it before the body runs; the remote calls
// likewise need services.remote.
Tfm_ClientSvrEmployeeCompare::Tfm_ClientSvrEmployeeCompare(const CommissionSheetServices &services, QWidget *parent)
    : QDialog(parent), m_s(services), m_sync(services.stores->EmployeeSync())
{
    setObjectName(QStringLiteral("fmClientSvrEmployeeCompare"));
    setWindowTitle(QStringLiteral("本地与服务端的员工数据比较"));
    m_filter = new QComboBox(this);
    // The order is binding: ApplyFilter casts the chosen index straight to
    // EmployeeServerSync::Existence, so entry 5 asks for the rows of value 5.
    m_filter->addItems({QStringLiteral("0.全部"), QStringLiteral("1.客户端服务端都有"), QStringLiteral("2.客户端有"),
                        QStringLiteral("3.服务端有"), QStringLiteral("4.仅客户端有"), QStringLiteral("5.仅服务端有"),
                        QStringLiteral("6.双方对应关系有问题")});
    m_grid = new QTableWidget(0, 8, this);
    m_grid->setObjectName(QStringLiteral("Grid_Compare"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("员工编号"), QStringLiteral("员工姓名"),
                                       QStringLiteral("员工工种"), QStringLiteral("客户端有"), QStringLiteral("服务端有"),
                                       QStringLiteral("两方对应"), QStringLiteral("已停用否")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_status = new QLabel(this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Dialog buttons are auto-default otherwise, and Enter could then close the window.
    close->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("存在方式过滤"), this));
    top->addWidget(m_filter);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(760, 520);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the entries are added, because filling an empty combo box changes its index
    // and would call ApplyFilter before the grid exists.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
}

bool Tfm_ClientSvrEmployeeCompare::StartDownload()
{
    QDomDocument reply;
    QString errorText;
    const int outcome = m_s.remote->CallWaiting(EmployeeServerSync::DownloadVerb(), QString(),
                                              QStringLiteral("从服务端下载所有员工数据用于与本地员工数据进行比较"), reply,
                                              errorText);
    // Outcome 2 is a failure and raises its text; anything else but 1 ends quietly with false, and
    // the comparison is left as it was.
    if (outcome == 2)
        throw Exception(errorText);
    if (outcome != 1)
        return false;
    m_sync.BuildComparison(reply);
    ApplyFilter();
    return true;
}

void Tfm_ClientSvrEmployeeCompare::ApplyFilter()
{
    const QList<EmployeeServerSync::Row> rows =
        m_sync.Rows(EmployeeServerSync::Existence(m_filter->currentIndex()));
    // Repainting is held back while the rows are replaced and the columns measured.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        // An id above 0 marks the side as present: localId 12 with globalId 0 ticks the client
        // column and leaves the server column blank.
        const EmployeeServerSync::Row &r = rows[i];
        const QStringList cells{QString::number(i + 1), r.code, r.name, r.jobName, mark(r.localId > 0),
                                mark(r.globalId > 0), mark(r.BothSides()), mark(r.stopped)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_grid->resizeColumnsToContents();
    m_grid->setUpdatesEnabled(true);
    m_status->setText(QStringLiteral("记录数: %1").arg(rows.size()));
}

// The ids come from the last comparison, so a successful StartDownload must come first. The
// comparison is not rebuilt after the deletion.
bool Tfm_ClientSvrEmployeeCompare::DeleteServerOnlyEmployees()
{
    QDomDocument reply;
    QString errorText;
    const int outcome = m_s.remote->CallWaiting(EmployeeServerSync::DeleteVerb(),
                                              EmployeeServerSync::DeleteParams(m_sync.ServerOnlyIds()),
                                              QStringLiteral("将服务端有本地没有的员工信息提交到服务端删除"), reply, errorText);
    if (outcome == 2)
        throw Exception(errorText);
    if (outcome != 1)
        return false;
    MessageService::information(QStringLiteral("员工信息删除完成"), MessageService::hintCaption(), this);
    return true;
}

void Tfm_ClientSvrEmployeeCompare::Execute(const CommissionSheetServices &services, Mode mode, QWidget *parent)
{
    Tfm_ClientSvrEmployeeCompare dialog(services, parent);
    // An ended wait stops both modes here, so nothing is deleted without a fresh comparison.
    if (!dialog.StartDownload())
        return;
    if (mode == ShowList)
        dialog.exec();
    else
        dialog.DeleteServerOnlyEmployees();
}

} // namespace quellix
