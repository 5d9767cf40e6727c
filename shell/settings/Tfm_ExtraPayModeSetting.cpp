/*
 * Lets the user switch the flags of the extra payment modes and change their order, working on a
 * copy of the common module's set. The constructor fills m_modes and the grid is drawn from it;
 * ticks and moves go back into m_modes and mark it as modified. Closing the dialog only records
 * that a save is wanted. The static entry method then asks for confirmation, writes the whole set
 * and closes the main window, since the new modes take effect after a restart.
 */
#include "Tfm_ExtraPayModeSetting.h"

#include "RuntimeParamServices.h"
#include "core/common/Tdm_Common.h"
#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {

namespace {

// The order must match the header labels set in the constructor. All columns from ColShow up to
// ColCount are tick boxes, and fillGrid uses flagOf's result for them without a null test, so a
// new one needs its case there.
enum Column { ColNo, ColName, ColShow, ColSale, ColFund, ColBack, ColBDPay, ColIncome, ColCount };

// Ties a grid column to its flag, so that drawing and editing share one mapping. The number and
// name columns give nullptr, which cellChanged takes as nothing to store. The pointer leads into
// the given Mode and is meant for immediate use.
bool *flagOf(Tfm_ExtraPayModeSetting::Mode &m, int column)
{
    switch (column) {
    case ColShow: return &m.show;
    case ColSale: return &m.canSale;
    case ColFund: return &m.canFund;
    case ColBack: return &m.canBack;
    case ColBDPay: return &m.beforeDiscountPay;
    case ColIncome: return &m.isIncome;
    default: return nullptr;
    }
}

} // namespace

Tfm_ExtraPayModeSetting::Tfm_ExtraPayModeSetting(Tdm_Common &common, QWidget *parent) : QDialog(parent), m_common(common)
{
    setWindowTitle(QStringLiteral("定制扩展的支付方式"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_grid = new QTableWidget(this);
    m_grid->setColumnCount(ColCount);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("支付名称"), QStringLiteral("当前可用"),
                                       QStringLiteral("支付能用于\n销售"), QStringLiteral("支付能用于\n充卡"),
                                       QStringLiteral("支付能用于\n还款"), QStringLiteral("折前结算"), QStringLiteral("纳入收入")});
    m_grid->horizontalHeaderItem(ColShow)->setForeground(QBrush(Qt::red));
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);

    Btn_Save = new QPushButton(QStringLiteral("保存退出"), this);
    Btn_OrderUp = new QPushButton(QStringLiteral("顺序上移"), this);
    Btn_OrderDown = new QPushButton(QStringLiteral("顺序下移"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Btn_OrderUp);
    buttons->addWidget(Btn_OrderDown);
    buttons->addStretch();
    buttons->addWidget(Btn_Save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(640, 360);

    // The button only closes the dialog; the wish to save is recorded in done(), which closing
    // leads to as well.
    connect(Btn_Save, &QPushButton::clicked, this, &QDialog::close);
    connect(Btn_OrderUp, &QPushButton::clicked, this, [this] { Btn_OrderUpClick(); });
    connect(Btn_OrderDown, &QPushButton::clicked, this, [this] { Btn_OrderDownClick(); });
    // Connected before the grid is first filled, so the m_filling guard is needed from the first
    // fillGrid call on.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) { cellChanged(row, column); });

    // The copy of the common module's set, in its order.
    const MemTable &set = m_common.PayModeExtra();
    // Values are fetched by field name, so the order of the fields in the common module's set does
    // not matter.
    const auto at = [&set](int row, const char *field) { return set.valueAt(row, set.fieldIndex(QLatin1String(field))); };
    for (int row = 0; row < set.rowCount(); ++row) {
        Mode m;
        m.payMode = at(row, "intPayMode").toInt();
        m.name = at(row, "vhrName").toString();
        m.show = at(row, "bitShow").toBool();
        m.canSale = at(row, "bitCanSale").toBool();
        m.canFund = at(row, "bitCanFund").toBool();
        m.canBack = at(row, "bitCanBack").toBool();
        m.beforeDiscountPay = at(row, "bitBeforeDiscountPay").toBool();
        m.isIncome = at(row, "bitIsIncome").toBool();
        m.index = at(row, "intIndex").toInt();
        m_modes.append(m);
    }
    // A mode without an index reads as 0 and comes first, and equal indexes keep the set's order.
    // Indexes 0, 2, 0, 1 give the first row, the third, the fourth and then the second.
    std::stable_sort(m_modes.begin(), m_modes.end(), [](const Mode &a, const Mode &b) { return a.index < b.index; });
    fillGrid();
    // Choosing a row at once gives the two order buttons something to work on.
    if (!m_modes.isEmpty())
        m_grid->setCurrentCell(0, ColShow);
    refreshButtons();
}

void Tfm_ExtraPayModeSetting::fillGrid()
{
    // Putting items into the grid raises cellChanged just as a user's click does. The flag keeps
    // those signals from being handled while rows are half filled.
    m_filling = true;
    m_grid->setRowCount(int(m_modes.size()));
    for (int row = 0; row < m_modes.size(); ++row) {
        Mode &m = m_modes[row];
        auto *no = new QTableWidgetItem(QString::number(row + 1));
        no->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The grid takes ownership of each item and deletes the one it replaces, so filling again
        // after a move leaks nothing.
        m_grid->setItem(row, ColNo, no);
        auto *name = new QTableWidgetItem(m.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(row, ColName, name);
        for (int column = ColShow; column < ColCount; ++column) {
            auto *flag = new QTableWidgetItem;
            flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            flag->setCheckState(*flagOf(m, column) ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(row, column, flag);
        }
    }
    m_filling = false;
}

void Tfm_ExtraPayModeSetting::cellChanged(int row, int column)
{
    if (m_filling || row < 0 || row >= m_modes.size())
        return;
    if (bool *flag = flagOf(m_modes[row], column)) {
        const bool on = m_grid->item(row, column)->checkState() == Qt::Checked;
        // cellChanged fires for any change to an item, so only a real difference counts as an
        // edit. Ticking a box and clearing it again still leaves m_modified set.
        if (*flag != on) {
            *flag = on;
            m_modified = true;
            refreshButtons();
        }
    }
}

void Tfm_ExtraPayModeSetting::refreshButtons()
{
    Btn_Save->setEnabled(m_modified);
    Btn_OrderUp->setEnabled(!m_modes.isEmpty());
    Btn_OrderDown->setEnabled(!m_modes.isEmpty());
}

// Exchanges the current row with the one step rows away. With no current row, or at either end of
// the list, it returns before anything is marked as modified.
void Tfm_ExtraPayModeSetting::move(int step)
{
    const int row = m_grid->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= m_modes.size())
        return;
    // With A, B and C all at index 0, moving C up gives A 1, C 2 and B 3, so the new order
    // survives the sort by index the next time the dialog opens.
    m_modes.swapItemsAt(row, to);
    // Every row takes the index of its place, so rows without one get theirs.
    for (int i = 0; i < m_modes.size(); ++i)
        m_modes[i].index = i + 1;
    m_modified = true;
    fillGrid();
    // The selection follows the moved mode, so pressing the button again carries the same one
    // further.
    m_grid->setCurrentCell(to, m_grid->currentColumn() < 0 ? ColShow : m_grid->currentColumn());
    refreshButtons();
}

// QDialog brings every way of closing through here, Esc included, so each of them asks for a save
// once something was changed. Without a change the request stays false and the caller ends
// quietly.
void Tfm_ExtraPayModeSetting::done(int result)
{
    // Closing by the window's box or by "保存退出" alike.
    if (m_modified)
        m_saveRequested = true;
    QDialog::done(result);
}

// Builds a complete new table from m_modes, unchanged modes included, and hands it over in one
// call.
void Tfm_ExtraPayModeSetting::SaveModes()
{
    MemTable set;
    Tdm_Common::DefinePayModeExtraFields(set);
    set.open();
    for (const Mode &m : m_modes) {
        QVariantList values;
        // Values must stand in the order of the table's fields, so the loop follows the fields and
        // picks each value by name. A field not known here gets an empty QVariant, which keeps the
        // later values in their columns.
        for (int f = 0; f < set.fieldCount(); ++f) {
            const QString field = set.field(f).name;
            if (field == QLatin1String("intPayMode")) values << m.payMode;
            else if (field == QLatin1String("vhrName")) values << m.name;
            else if (field == QLatin1String("bitShow")) values << m.show;
            else if (field == QLatin1String("bitCanSale")) values << m.canSale;
            else if (field == QLatin1String("bitCanFund")) values << m.canFund;
            else if (field == QLatin1String("bitCanBack")) values << m.canBack;
            else if (field == QLatin1String("bitBeforeDiscountPay")) values << m.beforeDiscountPay;
            else if (field == QLatin1String("bitIsIncome")) values << m.isIncome;
            else if (field == QLatin1String("intIndex")) values << m.index;
            else values << QVariant();
        }
        set.appendRecord(values);
    }
    m_common.SaveExtraPayModes(&set);
}

void Tfm_ExtraPayModeSetting::ShowExtraPayModeSetting(Tdm_Common &common, RuntimeParamServices &services, QWidget *parent)
{
    // The dialog lives on the stack past exec(), so its modes can still be read after the window
    // has closed. If the user answers no, they are dropped with it.
    Tfm_ExtraPayModeSetting dialog(common, parent);
    dialog.exec();
    if (!dialog.SaveRequested())
        return;
    if (MessageService::question(QStringLiteral("确定保存对扩展支付方式的修改吗?"), QStringLiteral("提示"),
                                 MessageService::Buttons::YesNo, parent) != MessageService::Answer::Yes)
        return;
    dialog.SaveModes();
    MessageService::information(QStringLiteral("已保存扩展支付方式的修改，重新打开软件才能生效，马上关闭软件，之后请重新打开软件"),
                                QStringLiteral("提示"), parent);
    // Comes last, after the user has read the message, because it starts closing the program.
    services.CloseMainWindow();
}

} // namespace quellix
