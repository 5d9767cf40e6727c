/*
 * Shows the lines of an incoming bill, lets the unit price be changed where allowed, and passes
 * the lines to the caller's step when the user confirms. The dialog edits its own copy, m_lines:
 * priceEdited turns a typed price into the line's money, and fill redraws rows and total from the
 * list. The dialog is accepted only when the step returns true.
 */
#include "Tfm_store_ProductAllotConfirm.h"

#include "TransferGrid.h"

#include "core/widgets/HandlerGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
// The order must match the headings given to TransferGrid::Make and the values given to SetRow in
// fill.
enum Column { No, Cate, Name, Amount, Unit, Price, Money, ColumnCount };
}

Tfm_store_ProductAllotConfirm::Tfm_store_ProductAllotConfirm(bool canChangePrice, const QList<AllotLine> &lines,
                                                             ConfirmStep confirm, QWidget *parent)
    : QDialog(parent), m_canChangePrice(canChangePrice), m_lines(lines), m_step(std::move(confirm))
{
    setWindowTitle(QStringLiteral("产品调拨确认"));
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("本单调入的产品"), this));
    m_grid = TransferGrid::Make(this, {QStringLiteral("序号"), QStringLiteral("产品种类"), QStringLiteral("产品名称"),
                                       QStringLiteral("产品调拨|数量"), QStringLiteral("产品调拨|单位"),
                                       QStringLiteral("产品调拨|单价"), QStringLiteral("金额合计")});
    layout->addWidget(m_grid, 1);
    m_total = new QLabel(this);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_total);
    auto *note = new QLabel(QStringLiteral("说明：可以修改上面产品的单价作为本次在本店上账时的成本价。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_confirm = new QPushButton(QStringLiteral("确定产品调拨到本地"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { confirmClicked(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the first fill, which is why fill needs m_filling to keep its own cell
    // writes from reaching priceEdited.
    connect(m_grid, &QTableWidget::cellChanged, this, &Tfm_store_ProductAllotConfirm::priceEdited);
    fill();
}

bool Tfm_store_ProductAllotConfirm::Execute(bool canChangePrice, const QList<AllotLine> &lines, ConfirmStep confirm,
                                            QWidget *parent)
{
    Tfm_store_ProductAllotConfirm dialog(canChangePrice, lines, std::move(confirm), parent);
    return dialog.exec() == QDialog::Accepted;
}

void Tfm_store_ProductAllotConfirm::fill()
{
    m_filling = true;
    m_grid->setRowCount(int(m_lines.size()));
    double total = 0;
    for (int r = 0; r < m_lines.size(); ++r) {
        const AllotLine &l = m_lines[r];
        TransferGrid::SetRow(m_grid, r,
                             {QString::number(r + 1), l.cateName, l.productName, TransferGrid::Number(l.amount), l.unit,
                              TransferGrid::Number(l.Price()), TransferGrid::Number(l.money)});
        // Only the unit price is edited, and only when setting 417 allows it.
        QTableWidgetItem *price = m_grid->item(r, Price);
        if (m_canChangePrice) {
            price->setFlags(price->flags() | Qt::ItemIsEditable);
        } else {
            price->setBackground(palette().color(QPalette::Window));
        }
        total += l.money;
    }
    m_total->setText(QStringLiteral("合计: %1").arg(TransferGrid::Number(total)));
    m_filling = false;
}

void Tfm_store_ProductAllotConfirm::priceEdited(int row, int column)
{
    if (m_filling || column != Price || row < 0 || row >= m_lines.size())
        return;
    bool ok = false;
    const double price = m_grid->item(row, column)->text().trimmed().toDouble(&ok);
    AllotLine &l = m_lines[row];
    // The typed price itself is not stored, only the money: 12.5 on a quantity of 4 makes 50.
    // Empty, unreadable or negative input leaves the money alone, and fill then draws the row from
    // the unchanged line; zero is accepted.
    if (ok && price >= 0)
        l.money = price * l.amount;
    fill();
}

void Tfm_store_ProductAllotConfirm::confirmClicked()
{
    // An empty step counts as false, since calling an empty std::function would throw. When the
    // step returns false the dialog stays open with the edited prices, so the user can try again
    // or cancel.
    if (m_step && m_step(m_lines))
        accept();
}

} // namespace quellix
