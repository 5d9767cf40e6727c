#include "sale/ui/TfrmFastSelItem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmFastSelItem::TfrmFastSelItem(DbConnection &db, bool product, QWidget *parent)
    : QDialog(parent), m_db(db), m_product(product)
{
    setWindowTitle(QStringLiteral("项目选择"));
    resize(520, 400);
    auto *layout = new QVBoxLayout(this);
    m_keyLabel = new QLabel(this);
    m_keyLabel->setObjectName(QStringLiteral("lblKey"));
    m_keyLabel->setFrameShape(QFrame::Box);
    layout->addWidget(m_keyLabel);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("grdItems"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("名称"), QStringLiteral("简码"),
                                       QStringLiteral("编码"), QStringLiteral("单价")});
    m_grid->setColumnHidden(0, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_grid);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
}

QString TfrmFastSelItem::Key() const
{
    return m_keyLabel->text();
}

int TfrmFastSelItem::Search(const QString &key)
{
    m_keyLabel->setText(key);
    m_rows = SaleItemPickList::Search(m_db, key, m_product);
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const SaleItemPickList::Row &r = m_rows[std::size_t(i)];
        m_grid->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_grid->setItem(i, 1, new QTableWidgetItem(r.name));
        m_grid->setItem(i, 2, new QTableWidgetItem(r.shortCode));
        m_grid->setItem(i, 3, new QTableWidgetItem(r.code));
        auto *price = new QTableWidgetItem(QString::number(r.outPrice, 'f', 2));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(i, 4, price);
    }
    if (!m_rows.empty())
        m_grid->selectRow(0);
    return int(m_rows.size());
}

void TfrmFastSelItem::choose()
{
    if (m_rows.empty())
        return;
    const int row = std::max(0, m_grid->currentRow());
    m_chosen = m_rows[std::size_t(row)].id;
    accept();
}

void TfrmFastSelItem::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose();
        return;
    case Qt::Key_Backspace: {
        QString key = Key();
        key.chop(1);
        Search(key);
        return;
    }
    case Qt::Key_Up:
        if (m_grid->currentRow() > 0)
            m_grid->selectRow(m_grid->currentRow() - 1);
        return;
    case Qt::Key_Down:
        if (m_grid->currentRow() + 1 < m_grid->rowCount())
            m_grid->selectRow(m_grid->currentRow() + 1);
        return;
    default:
        break;
    }
    const QString typed = event->text().trimmed();
    if (!typed.isEmpty() && typed.at(0).isPrint())
        Search(Key().trimmed() + typed);
}

int TfrmFastSelItem::Execute(DbConnection &db, const QString &key, bool product, QWidget *parent)
{
    TfrmFastSelItem picker(db, product, parent);
    picker.setWindowTitle(product ? QStringLiteral("商品选择") : QStringLiteral("服务选择"));
    picker.Search(key);
    return picker.exec() == QDialog::Accepted ? picker.ChosenID() : 0;
}

} // namespace quellix
