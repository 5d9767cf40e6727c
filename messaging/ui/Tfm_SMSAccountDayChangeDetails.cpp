/*
 * Copies six fields of the given table into a read-only grid, one line per record after a running
 * number. The constructor does all the work: it looks up each field's position once, builds the
 * headings from the display labels and then fills the cells. The table is read only while the
 * dialog is built, so later changes to it don't appear.
 */
#include "Tfm_SMSAccountDayChangeDetails.h"

#include "core/data/MemTable.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

Tfm_SMSAccountDayChangeDetails::Tfm_SMSAccountDayChangeDetails(const MemTable &details, QWidget *parent)
    : QDialog(parent), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("fmSMSAccountDayChangeDetails"));
    setWindowTitle(QStringLiteral("短信账户日变更明细"));
    const QStringList fields{QStringLiteral("dDate"),         QStringLiteral("nBuyPointCount"),
                             QStringLiteral("nBuyPointTotal"), QStringLiteral("fBuyPointMoney"),
                             QStringLiteral("nSendCount"),     QStringLiteral("nSendTotal")};
    // The grouped titles ("账户充值|次数") are drawn on two lines.
    QStringList titles{QStringLiteral("序号")};
    QList<int> columns;
    for (const QString &f : fields) {
        // An absent field gives a negative index. Its column is kept, with the field name as
        // heading and empty cells, so the others don't shift.
        const int index = details.fieldIndex(f);
        columns.append(index);
        const QString label = index >= 0 ? details.field(index).displayLabel : f;
        titles.append(QString(label).replace(QLatin1Char('|'), QLatin1Char('\n')));
    }
    m_grid->setObjectName(QStringLiteral("grdDetails"));
    m_grid->setColumnCount(int(titles.size()));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A table that is not open gives a grid with headings only.
    const int rows = details.isActive() ? details.rowCount() : 0;
    m_grid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = columns[c] >= 0 ? details.valueAt(row, columns[c]) : QVariant();
            // The first field is the day, shown without its time. A null or invalid value becomes
            // empty text.
            const QString text = c == 0 ? v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            // Grid column 0 holds the running number, so field c goes to column c + 1.
            m_grid->setItem(row, c + 1, item);
        }
    }
    m_grid->setColumnWidth(0, 48);
    m_grid->setColumnWidth(1, 100);
    for (int c = 2; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, 90);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(700, 420);
}

void Tfm_SMSAccountDayChangeDetails::ShowDetails(const MemTable &details, QWidget *parent)
{
    Tfm_SMSAccountDayChangeDetails dialog(details, parent);
    dialog.exec();
}

} // namespace quellix
