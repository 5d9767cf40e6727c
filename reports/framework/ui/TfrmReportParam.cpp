/*
 * Asks for a report's parameter values, one table row each, and binds them into its statement.
 * LoadParams fills the rows and gives a row a pick list, a date editor or a plain cell. Whichever
 * is used, a change ends in SetValue, which updates m_params and saves the value at once, so
 * Cancel does not take saved values back. Confirm binds m_params to the stored text and closes
 * only if that succeeds. m_loading marks changes the code makes itself, which must not be saved.
 */
#include "TfrmReportParam.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmReportParam::TfrmReportParam(TDM_StoredReports &reports, int reportId, const QString &sql, QWidget *parent)
    : QDialog(parent), m_reports(reports), m_reportId(reportId), m_sql(sql)
{
    setObjectName(QStringLiteral("frmReportParam"));
    setWindowTitle(QStringLiteral("报表条件值"));
    resize(460, 300);
    grid = new QTableWidget(0, 2, this);
    grid->setObjectName(QStringLiteral("DBGridParam"));
    grid->setHorizontalHeaderLabels({QStringLiteral("条件名称"), QStringLiteral("值")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->verticalHeader()->setDefaultSectionSize(26);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("BitBtnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmReportParam::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // itemChanged fires for changes made in code as well as typed ones, and for the caption
        // column too.
        if (!m_loading && item->column() == 1)
            SetValue(item->row(), item->text());
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

void TfrmReportParam::LoadParams()
{
    m_params = m_reports.LoadParams(m_reportId);
    // From here to the reset below, filling cells and editors emits change signals that would
    // otherwise write the loaded values back.
    m_loading = true;
    grid->setRowCount(int(m_params.size()));
    for (int row = 0; row < m_params.size(); ++row) {
        const ReportParam &p = m_params[row];
        auto *caption = new QTableWidgetItem(p.caption);
        // Left without the editable flag, so only the value column takes typing.
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, 0, caption);
        grid->setItem(row, 1, new QTableWidgetItem(p.value));
        if (!p.initSql.trimmed().isEmpty()) {
            auto *list = new QComboBox(grid);
            list->setEditable(true);
            // If the list query fails, the row keeps an empty but editable box, so a value can
            // still be typed and the other rows still load.
            try {
                list->addItems(m_reports.PickList(p.initSql));
            } catch (const Exception &e) {
                MessageService::warning(e.message(), MessageService::hintCaption(), this);
            }
            const QString type = p.dataType.toLower();
            list->setCurrentText(type == QLatin1String("varchar") || type == QLatin1String("int") ? p.value : QString());
            connect(list, &QComboBox::currentTextChanged, this, [this, row](const QString &text) {
                if (!m_loading)
                    SetValue(row, text);
            });
            grid->setCellWidget(row, 1, list);
        } else if (p.dataType == QLatin1String("datetime") || p.dataType == QLatin1String("date")) {
            const bool withTime = p.dataType == QLatin1String("datetime");
            auto *edit = withTime ? new QDateTimeEdit(grid) : new QDateEdit(grid);
            // Display and parsing use the same pattern, because SetValue stores the editor's text
            // and the next load has to read it back.
            edit->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
            edit->setCalendarPopup(true);
            const QDateTime value = QDateTime::fromString(p.value, withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                                             : QStringLiteral("yyyy-MM-dd"));
            if (value.isValid())
                edit->setDateTime(value);
            connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, row, edit] {
                if (!m_loading)
                    SetValue(row, edit->text());
            });
            grid->setCellWidget(row, 1, edit);
        }
    }
    m_loading = false;
    if (!m_params.isEmpty())
        grid->setCurrentCell(0, 1);
}

int TfrmReportParam::Execute()
{
    LoadParams();
    return exec();
}

void TfrmReportParam::SetValue(int row, const QString &value)
{
    if (row < 0 || row >= m_params.size())
        return;
    m_params[row].value = value;
    m_reports.SaveParamValue(m_params[row].id, value);
    // The pick list and date editor lie over the cell, so its text is brought in line here. A
    // typed cell already has the value and is skipped.
    if (QTableWidgetItem *item = grid->item(row, 1); item && item->text() != value) {
        // setText emits itemChanged, which would call SetValue again and save twice. The flag then
        // returns to its earlier state, so a load in progress would stay marked.
        const bool loading = m_loading;
        m_loading = true;
        item->setText(value);
        m_loading = loading;
    }
}

void TfrmReportParam::Confirm()
{
    try {
        // Bind writes to a local, so m_statement changes only when it succeeds. If it returns
        // false or throws an Exception, the dialog stays open with the values entered.
        ReportStatement st;
        if (!TDM_StoredReports::Bind(m_sql, m_params, st))
            return;
        m_statement = st;
        accept();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

} // namespace quellix
