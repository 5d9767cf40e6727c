/*
 * Lays out a reminder dialog and ties its grid to the rows in m_rows. A derived window sets its
 * columns first; run then makes a first look-up through Load and opens the dialog, and refresh
 * redraws the grid from m_rows. Selecting a grid line moves the table's cursor, which decides the
 * row SendCurrent reads.
 */
#include "MemberRemindWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kMobileField = QStringLiteral("vhrMobilePhone");

} // namespace

MemberRemindWindow::MemberRemindWindow(MemberFormServices services, const Captions &captions, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_begin(new QLineEdit(this)), m_end(new QLineEdit(this)),
      m_grid(new QTableWidget(this)), m_bar(new QHBoxLayout)
{
    setObjectName(captions.objectName);
    setWindowTitle(captions.title);
    m_begin->setObjectName(QStringLiteral("edtBegin"));
    m_end->setObjectName(QStringLiteral("edtEnd"));
    for (QLineEdit *e : {m_begin, m_end})
        e->setFixedWidth(captions.editWidth);

    m_bar->addWidget(new QLabel(captions.range, this));
    m_bar->addWidget(m_begin);
    m_bar->addWidget(new QLabel(QStringLiteral("到"), this));
    m_bar->addWidget(m_end);
    // The lambdas reach the pure virtual Load only on a press, when the derived window is
    // complete; calling it directly in this constructor would not reach the derived version.
    MemberGrid::AddCommands(this, m_bar, {{QStringLiteral("查找"), [this] { Load(); }},
                                          {captions.sendOne, [this] { SendCurrent(); }},
                                          {captions.sendAll, [this] { SendAll(); }},
                                          {QStringLiteral("关闭"), [this] { reject(); }}});
    m_bar->addStretch();

    // Qt reports row -1 when no cell is current; that and a line beyond the table's rows leave the
    // cursor where it is.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows.rowCount())
            m_rows.moveTo(row);
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    if (captions.statusLine) {
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("lblStatus"));
        status->addWidget(m_status, 1);
    }
    // The hint takes the spare width only when no status label has claimed it.
    status->addWidget(new QLabel(captions.hint, this), captions.statusLine ? 0 : 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(m_bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);
}

void MemberRemindWindow::setColumns(const QList<MemberGrid::Column> &columns, const QString &gridName)
{
    // Kept because refresh needs the same columns for each refill.
    m_columns = columns;
    m_grid->setObjectName(gridName);
    MemberGrid::Setup(m_grid, m_columns);
}

void MemberRemindWindow::refresh() { MemberGrid::Fill(m_grid, m_rows, m_columns); }

void MemberRemindWindow::run()
{
    // The first look-up goes through MemberGrid::Run like a button's command, before exec starts
    // the modal loop.
    MemberGrid::Run(this, [this] { Load(); });
    exec();
}

void MemberRemindWindow::SendCurrent()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    m_s.sms.SendReminder(QStringList{m_rows.asString(kMobileField)}, currentText(), true);
}

void MemberRemindWindow::SendAll()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    // One text goes to all the numbers, so allText cannot depend on the current row as currentText
    // may.
    m_s.sms.SendReminder(MemberGrid::Mobiles(m_rows, kMobileField), allText(), true);
}

} // namespace quellix
