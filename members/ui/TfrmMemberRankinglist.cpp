/*
 * Ranks the shop's customers by spending in a grid, for a period or for all time. Load hands the
 * checkbox and both dates to the reminder lists, which fill m_rows, and refresh draws the rows
 * through m_columns. A header click sorts m_rows and redraws without loading again. Typing two
 * complete dates switches the next load from all time to the period.
 */
#include "TfrmMemberRankinglist.h"

#include "core/commonui/TGridExportDlg.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/MemberReminderLists.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Text that does not fit the format, or no real day such as "2024-02-30", gives an invalid date
// instead of an exception; datesEdited relies on that.
QDate dateOf(const QLineEdit *edit) { return QDate::fromString(edit->text().trimmed(), QStringLiteral("yyyy-MM-dd")); }

} // namespace

TfrmMemberRankinglist::TfrmMemberRankinglist(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_begin(new QLineEdit(this)), m_end(new QLineEdit(this)),
      m_all(new QCheckBox(QStringLiteral("所有"), this)), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmMemberRankinglist"));
    setWindowTitle(QStringLiteral("本店顾客排行榜"));
    auto *heading = new QLabel(QStringLiteral("本店顾客排行榜"), this);
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);

    m_begin->setObjectName(QStringLiteral("edtBegin"));
    m_end->setObjectName(QStringLiteral("edtEnd"));
    for (QLineEdit *e : {m_begin, m_end}) {
        e->setFixedWidth(100);
        e->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
        // textEdited comes from typing, not from setText, so dates filled in by code leave the
        // checkbox alone.
        connect(e, &QLineEdit::textEdited, this, [this] { datesEdited(); });
    }
    m_all->setObjectName(QStringLiteral("chkAll"));
    // Both date fields start empty, so the first load has to run over all time.
    m_all->setChecked(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("统计日期"), this));
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(QStringLiteral(" 到 "), this));
    bar->addWidget(m_end);
    bar->addWidget(m_all);
    MemberGrid::AddCommands(this, bar, {{QStringLiteral("提取数据"), [this] { Load(); }},
                                                                    {QStringLiteral("导出"), [this] { Export(); }},
                                                                    {QStringLiteral("关闭"), [this] { reject(); }}});
    bar->addStretch();

    const auto sexText = [](const QVariant &v) {
        // Codes other than 1 and 2, and a null (read as 0), show as blank.
        return v.toInt() == 1 ? QStringLiteral("女") : v.toInt() == 2 ? QStringLiteral("男") : QString();
    };
    const auto moneyText = [](const QVariant &v) {
        // The C locale leaves out group separators by default; resetting the options brings them
        // back, so 1234567.5 shows as "1,234,567.50".
        QLocale grouped(QLocale::C);
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);   // "#,##0.00"
        return grouped.toString(v.toDouble(), 'f', 2);
    };
    // refresh aligns the amount by its position, 3, and the header click finds the field by
    // position, so a change of order here must be followed there.
    m_columns = {{QStringLiteral("vhrBuyerCode"), QStringLiteral("顾客编码"), {}},
                 {QStringLiteral("vhrBuyerName"), QStringLiteral("顾客姓名"), {}},
                 {QStringLiteral("intBuyerSex"), QStringLiteral("性别"), sexText},
                 {QStringLiteral("TotalMoney"), QStringLiteral("消费金额"), moneyText},
                 {QStringLiteral("SaleCount"), QStringLiteral("消费次数"), {}}};
    m_grid->setObjectName(QStringLiteral("grdRanking"));
    MemberGrid::Setup(m_grid, m_columns);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_rows.isActive())
            return;
        const QString field = m_columns.at(column).field;
        // The second argument is true when the rows are already sorted by this field, so a
        // repeated click asks for something other than the first.
        m_rows.setSortedField(field, m_rows.sort() == field);
        refresh();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    resize(760, 560);
}

void TfrmMemberRankinglist::ShowMemberRankinglist(const MemberFormServices &services, QWidget *parent)
{
    TfrmMemberRankinglist window(services, parent);
    // The load is passed on before exec. The window lives in this frame, and exec returns only
    // after it closes, so the captured reference stays valid.
    MemberGrid::Run(&window, [&window] { window.Load(); });
    window.exec();
}

void TfrmMemberRankinglist::datesEdited()
{
    // A half-typed date keeps all time: with "2024-01-01" and "2024-01-3" the box stays checked,
    // and the last "1" unchecks it. Nothing here checks it again.
    if (dateOf(m_begin).isValid() && dateOf(m_end).isValid())
        m_all->setChecked(false);
}

void TfrmMemberRankinglist::Load()
{
    // The dates are passed even when the box is checked and may then be invalid, so the flag must
    // go with them.
    m_s.reminderLists.LoadRanking(m_all->isChecked(), dateOf(m_begin), dateOf(m_end), m_rows,
                                  [this](const QString &line) { m_s.context.Trace(line); });
    refresh();
}

void TfrmMemberRankinglist::Export() { TGridExportDlg::ExportGrid(m_grid); }

void TfrmMemberRankinglist::refresh()
{
    MemberGrid::Fill(m_grid, m_rows, m_columns);
    // Alignment belongs to the cell items, not to the column, so it is set after each Fill; item()
    // returns null for a cell that has none.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        if (QTableWidgetItem *item = m_grid->item(row, 3))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace quellix
