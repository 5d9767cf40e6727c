/*
 * Shows a month of shop turnover by day in a modal dialog with extract, export and print commands.
 * The constructor fills the filters and restores two switches; buildColumns then works out the
 * category columns and listDays lists the day rows that match them, so columns must come before
 * rows. Changing a filter, a switch or the categories drops the extracted figures and returns to
 * that listed state. Extract fills m_rows in place, and m_extracted decides which commands are
 * open.
 */
#include "Tfm_DayTurnoverMonthSheet.h"

#include "CategorySheetParts.h"

#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/IDaoCommon.h"
#include "data_access/Tdm_DAO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

using namespace CategorySheetParts;

namespace {

const QString kCaption = QStringLiteral("每天营业对比表");
// Run parameter that holds both switches, P1 and P2, packed into one string.
const QString kStatus = QStringLiteral("DayTurnoverMonthSheet_Status");

} // namespace

Tfm_DayTurnoverMonthSheet::Tfm_DayTurnoverMonthSheet(const TurnoverSheetServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmDayTurnoverMonthSheet"));
    setWindowTitle(kCaption);
    m_month = new QComboBox(this);
    m_billRange = new QComboBox(this);
    m_p1 = new QCheckBox(QStringLiteral("显示项目分类合计"), this);
    m_p2 = new QCheckBox(QStringLiteral("统计大类仅显示合计"), this);
    m_extract = new QPushButton(QStringLiteral("提取数据"), this);
    m_categories = new QPushButton(QStringLiteral("设置统计大类"), this);
    m_export = new QPushButton(QStringLiteral("导出表格"), this);
    m_print = new QPushButton(QStringLiteral("打印报表"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them.
    for (QPushButton *b : {m_extract, m_categories, m_export, m_print, close})
        b->setAutoDefault(false);
    m_progress = MakeProgress(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("营业月份"), this));
    filters->addWidget(m_month);
    filters->addWidget(new QLabel(QStringLiteral("帐单范围"), this));
    filters->addWidget(m_billRange);
    filters->addWidget(m_p1);
    filters->addWidget(m_p2);
    filters->addStretch(1);
    filters->addWidget(m_extract);
    filters->addWidget(m_categories);
    m_grid = new SheetGrid(this);
    // The day and its weekday stay in view while the figures scroll.
    m_grid->SetFrozenColumns(2);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Result"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addStretch(1);
    bottom->addWidget(m_print);
    bottom->addWidget(m_export);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 640);

    // Start-up: the settings, the months, the extra pay modes, the columns.
    IRunContext *c = m_s.context;
    // QVariant turns text into false only when it is empty, "0" or "false" in any case, so another
    // value such as "1" switches this on. Without a context it stays false.
    m_newStyle = c && QVariant(c->GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")).trimmed()).toBool();
    const QString stored = c ? c->GetRunParam(kStatus, QString()) : QString();
    // The default counts only when nothing is stored. A stored "0" gives false even for P1, whose
    // default is true.
    const auto flag = [&stored](const QString &name, bool def) {
        const QString v = Tvx_StrTools::GetParamValue(stored, name);
        return v.isEmpty() ? def : v == QLatin1String("1");
    };
    m_p1->setChecked(flag(QStringLiteral("P1"), true));
    m_p2->setChecked(flag(QStringLiteral("P2"), false));
    m_p2->setEnabled(m_p1->isChecked());
    QStringList months;
    m_s.dao->GetBusinessMonthList(months);
    const QDateTime now = c ? c->GetNow() : QDateTime::currentDateTime();
    // The texts must stay in the yyyy-MM form, because listDays appends "-01" to the chosen one
    // and parses it.
    FillPeriods(m_month, months, now.toString(QStringLiteral("yyyy-MM")));
    FillBillRanges(m_billRange, QStringLiteral("仅非划卡"), QStringLiteral("仅划卡"));
    if (m_s.common)
        m_extra = ShopDaySheet::ExtraModesOf(m_s.common->PayModeExtra());
    // Needs m_newStyle and m_extra, and must be set before buildColumns and listDays, which both
    // read m_fixed.
    m_fixed = ShopDaySheet::FixedColumns(m_newStyle, m_extra);
    buildColumns();
    listDays();

    // Signals are connected only now, so filling the boxes and setting the switches above neither
    // rebuilds the sheet early nor writes the settings back.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_extract, &QPushButton::clicked, this, [this] { Extract(); });
    connect(m_categories, &QPushButton::clicked, this, [this] { SetUpCategories(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    connect(m_print, &QPushButton::clicked, this, [this] { Print(); });
    for (QComboBox *box : {m_month, m_billRange})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { listDays(); });
    for (QCheckBox *box : {m_p1, m_p2})
        connect(box, &QCheckBox::toggled, this, [this] {
            // P2 is only greyed out, not unticked, so its tick returns when P1 is switched on
            // again.
            m_p2->setEnabled(m_p1->isChecked());
            if (m_s.context) {
                // Starts from an empty string and writes both switches on either toggle. With P1
                // off and P2 still ticked it stores P1 as 0 and P2 as 1.
                QString params;
                Tvx_StrTools::SetParamValue(params, QStringLiteral("P1"), m_p1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
                Tvx_StrTools::SetParamValue(params, QStringLiteral("P2"), m_p2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
                m_s.context->SetRunParam(kStatus, params);
            }
            // The switches change the set of columns, so the rows must be listed again for them.
            buildColumns();
            listDays();
        });
}

void Tfm_DayTurnoverMonthSheet::Execute(const TurnoverSheetServices &services, QWidget *parent)
{
    Tfm_DayTurnoverMonthSheet sheet(services, parent);
    sheet.exec();
}

// Works out m_run from the switches and gives the grid the date columns, the fixed columns and the
// run columns. Callers must follow it with listDays, as the present rows were made for the earlier
// columns.
void Tfm_DayTurnoverMonthSheet::buildColumns()
{
    // The last switch holds only while both boxes are ticked: P1 off with P2 ticked passes false
    // for it, although P2 still shows its tick.
    m_run = Build(CategorySheet::ShopDays, *m_s.categories, *m_s.dao,
                  CategorySwitches{m_p1->isChecked(), false, m_p1->isChecked() && m_p2->isChecked()}, m_progress);
    QList<SheetGrid::Column> columns{
        SheetGrid::Column{QStringLiteral("dtmDate"), QStringLiteral("日期|日"),
                          [](const QVariant &v) { return v.toDate().toString(QStringLiteral("dd")); }, {}},
        SheetGrid::Column{QStringLiteral("vhrWeek"), QStringLiteral("日期|周"), {}, {}}};
    for (const RunColumn &f : m_fixed)
        columns << (f.count ? CountColumn(f.field, f.title) : MoneyColumn(f.field, f.title));
    m_grid->SetColumns(WithRunColumns(columns, 1, m_run), QStringLiteral("合计"), 0);
}

// Puts the sheet back to its state before extraction, with new day rows for the chosen month.
void Tfm_DayTurnoverMonthSheet::listDays()
{
    // "2024-05" becomes "2024-05-01". An empty box leaves just "-01", which does not parse, and
    // the current date is used instead.
    const QDate month = QDate::fromString(m_month->currentText() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    m_rows = ShopDaySheet::ListDays(month.isValid() ? month : QDate::currentDate(), m_fixed, m_run);
    m_extracted = false;
    m_grid->Fill(m_rows, false);
    setCommands();
}

void Tfm_DayTurnoverMonthSheet::setCommands()
{
    // Extract and the two output commands are open in turn. After a successful run Extract stays
    // closed until listDays clears m_extracted.
    m_extract->setEnabled(!m_extracted);
    m_export->setEnabled(m_extracted);
    m_print->setEnabled(m_extracted);
}

void Tfm_DayTurnoverMonthSheet::Extract()
{
    m_extracted = RunExtraction(m_progress, m_rows.size(), this, [this](const std::function<void(int)> &step) {
        // Passes the same switch values as buildColumns, so that the figures agree with the
        // columns on show. A tick in P2 counts only with P1.
        m_s.shopDays->Extract(m_rows, m_billRange->currentData().toInt(), m_extra, m_run, m_p1->isChecked(),
                              m_p1->isChecked() && m_p2->isChecked(), step);
    });
    // A failed extraction leaves no half-filled days.
    if (!m_extracted)
        m_rows = ShopDaySheet::ListDays(m_rows.value(0, QStringLiteral("dtmDate")).toDate(), m_fixed, m_run);
    // Reached after success and failure alike. After a failure the rows have been listed anew from
    // the first row's own date, and m_extracted is false, so Extract can be tried again.
    m_grid->Fill(m_rows, m_extracted);
    setCommands();
}

void Tfm_DayTurnoverMonthSheet::SetUpCategories()
{
    // The qualified name is required: inside the class a plain SetUpCategories would find this
    // method and not the helper. When the helper returns false, columns and extracted figures stay
    // as they are.
    if (!CategorySheetParts::SetUpCategories(*m_s.categories, this))
        return;
    buildColumns();
    listDays();
}

void Tfm_DayTurnoverMonthSheet::Print()
{
    m_grid->PrintSheet(kCaption, {QStringLiteral("统计月份：") + m_month->currentText()});
}

} // namespace quellix
