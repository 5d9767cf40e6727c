/*
 * Lists the cards of a record set in a grid and returns the id and number of the one picked. The
 * constructor loads the XML into m_cards and copies it row by row into the grid; Enter or a double
 * click then runs ChooseCurrent(), which reads the card back from m_cards by the grid's row
 * number. The grid is therefore for display, while m_cards holds the values that are returned.
 */
#include "Tfm_SelectChildCardOfMasterCard.h"

#include "core/data/Tvx_XMLTools.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Formats a number and strips the trailing zeros. With "#.##", 12.5 becomes "12.50" and then
// "12.5", and 100 becomes "100.00" and then "100". With "0.#", 8 becomes "8.0" and then "8". A
// null or empty value gives a blank cell, unlike a real zero under "0.#".
QString childCardNumber(const QVariant &value, const char *format)
{
    if (value.isNull() || value.toString().isEmpty())
        return QString();
    const double v = value.toDouble();
    // "#.##" drops a zero altogether, "0.#" keeps one digit of it.
    if (QByteArray(format) == "#.##")
        return v == 0 ? QString() : QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return QString::number(v, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$")));
}

// Unknown codes give a blank cell, and so does 0, which is what a missing field converts to.
QString childSaleType(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("金额卡");
    case 2:
        return QStringLiteral("次卡");
    case 3:
        return QStringLiteral("套餐卡");
    default:
        return QString();
    }
}

} // namespace

Tfm_SelectChildCardOfMasterCard::Tfm_SelectChildCardOfMasterCard(const QDomElement &childCardSet, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择主卡以下的子卡"));
    resize(880, 320);
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 9);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("会员卡号"), QStringLiteral("主卡"), QStringLiteral("卡类型"),
                                       QStringLiteral("会员姓名"), QStringLiteral("折扣"), QStringLiteral("消费方式"),
                                       QStringLiteral("卡余额|账户余额"), QStringLiteral("卡余额|积分余额"),
                                       QStringLiteral("卡余额|余次")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(92);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);
    m_status = new QLabel;
    layout->addWidget(m_status);

    // Takes either the RecordSet element itself or an element that has it as a direct child. With
    // neither, the grid stays empty and the count reads 0.
    const QDomElement set = childCardSet.tagName() == QLatin1String("RecordSet")
                                ? childCardSet
                                : childCardSet.firstChildElement(QStringLiteral("RecordSet"));
    if (!set.isNull()) {
        // The columns come from the XML too, so they are defined before the rows are loaded.
        Tvx_XMLTools::DefineFieldsFromXml(set, m_cards);
        Tvx_XMLTools::LoadDataSetFromXml(set, m_cards);
    }
    const auto value = [this](int row, const char *name) {
        const int f = m_cards.fieldIndex(QString::fromLatin1(name));
        // A field the server did not send reads as a null value, which leaves text and number
        // cells blank.
        return f >= 0 ? m_cards.valueAt(row, f) : QVariant();
    };
    const int rows = m_cards.isActive() ? m_cards.rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        // The second column is ticked for a card whose parent id is 0, which marks the master card
        // among its children.
        const QStringList cells{value(row, "vhrCardNo").toString(),
                                value(row, "intParentCardID").toInt() == 0 ? QStringLiteral("√") : QString(),
                                value(row, "vhrCardTypeName").toString(),
                                value(row, "vhrMemberName").toString(),
                                childCardNumber(value(row, "decDiscount"), "0.#"),
                                childSaleType(value(row, "intSaleType").toInt()),
                                childCardNumber(value(row, "decBalance"), "#.##"),
                                childCardNumber(value(row, "decCentBalance"), "#.##"),
                                childCardNumber(value(row, "decTimeBalance"), "#.##")};
        // Grid row and table row must stay the same, since ChooseCurrent() uses one as the index
        // of the other; sorting the grid would return the wrong card.
        m_grid->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    // Preselects the first card, so Enter alone is enough to take it.
    if (rows > 0)
        m_grid->selectRow(0);
    m_status->setText(QStringLiteral("会员卡数：%1").arg(rows));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tfm_SelectChildCardOfMasterCard::ChooseCurrent);
}

// Copies the current row's id and number out of m_cards and closes the dialog. With no current row
// it still closes, and the chosen id stays 0.
void Tfm_SelectChildCardOfMasterCard::ChooseCurrent()
{
    const int row = m_grid->currentRow();
    if (row >= 0 && m_cards.isActive() && row < m_cards.rowCount()) {
        m_card = m_cards.valueAt(row, m_cards.fieldIndex(QStringLiteral("intCardID"))).toInt();
        m_cardNo = m_cards.valueAt(row, m_cards.fieldIndex(QStringLiteral("vhrCardNo"))).toString();
    }
    accept();
}

void Tfm_SelectChildCardOfMasterCard::keyPressEvent(QKeyEvent *event)
{
    // The dialog has no buttons, so QDialog's own handling of Enter would choose nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ChooseCurrent();
    else
        QDialog::keyPressEvent(event);
}

int Tfm_SelectChildCardOfMasterCard::Execute(const QDomElement &childCardSet, QString &cardNo, QWidget *parent)
{
    Tfm_SelectChildCardOfMasterCard dialog(childCardSet, parent);
    // The result is not needed: the id stays 0 unless ChooseCurrent() ran, and cardNo then keeps
    // the caller's value.
    dialog.exec();
    if (dialog.ChosenCard() > 0)
        cardNo = dialog.ChosenCardNo();
    return dialog.ChosenCard();
}

} // namespace quellix
