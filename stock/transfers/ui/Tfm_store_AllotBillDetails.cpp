/*
 * Shows one transfer bill: id 0 starts a new bill to be filled in, another id opens a stored bill
 * to be confirmed or cancelled. Load fills m_bill and sets up the widgets for the case. The three
 * ways of entry meet in choose, which sets m_chosen; addLine makes a line of it in m_bill, and
 * showLines redraws from there. action then leads to commit, confirm or cancelBill, which put the
 * bill's id in m_result when they succeed. m_chosen points into m_offered, so that list must not
 * change while a product is chosen.
 */
#include "Tfm_store_AllotBillDetails.h"

#include "Tfm_store_ProductAllotConfirm.h"
#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "stock/transfers/TransferReply.h"
#include "core/widgets/HandlerGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The values are the button ids in m_modes, so checkedId() and the argument of SetEntryMode
// compare directly with them.
enum EntryMode { Regular = 0, ByShortCode = 1, ByBarCode = 2 };

// A status other than 1, 2 or 3 reads as a bill still being created.
QString billStateText(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("调拨已完成");
    case 2:
        return QStringLiteral("调拨已取消");
    case 3:
        return QStringLiteral("调拨待确认");
    default:
        return QStringLiteral("创建调拨");
    }
}

QLabel *valueLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(120);
    return l;
}

} // namespace

Tfm_store_AllotBillDetails::Tfm_store_AllotBillDetails(TransferBills &bills, int billId, bool canChangePrice, bool print,
                                                       QWidget *parent)
    : QDialog(parent), m_bills(bills), m_billId(billId), m_canChangePrice(canChangePrice), m_startPrint(print)
{
    setWindowTitle(QStringLiteral("调拨单明细"));
    resize(900, 640);
    build();
    // Each edit of the bar code restarts the 200 ms, so the look-up runs once after the input
    // pauses and not on every character. A scanner that sends its characters quickly therefore
    // causes one search.
    m_barCodeTimer.setSingleShot(true);
    m_barCodeTimer.setInterval(200);
    connect(&m_barCodeTimer, &QTimer::timeout, this, [this] { HandlerGuard::Run(nullptr, [this] { barCodeLookUp(); }); });
}

// Widgets are created and preset first and connected last, so the presets run no handler. Load
// works later with the connections live and relies on some of them.
void Tfm_store_AllotBillDetails::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGroupBox(QStringLiteral("调拨单"), this);
    auto *grid = new QGridLayout(head);
    m_code = valueLabel(head);
    m_date = valueLabel(head);
    m_status = valueLabel(head);
    m_source = valueLabel(head);
    m_total = valueLabel(head);
    m_dest = new QComboBox(head);
    m_dest->setMinimumWidth(160);
    m_annex = new QLineEdit(head);
    m_annex->setMaxLength(50);
    m_note = new QLineEdit(head);
    m_note->setMaxLength(255);
    grid->addWidget(new QLabel(QStringLiteral("单号"), head), 0, 0);
    grid->addWidget(m_code, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("单日期"), head), 0, 2);
    grid->addWidget(m_date, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("状态"), head), 0, 4);
    grid->addWidget(m_status, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("调出店铺"), head), 1, 0);
    grid->addWidget(m_source, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("调入店铺"), head), 1, 2);
    grid->addWidget(m_dest, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("本单金额"), head), 1, 4);
    grid->addWidget(m_total, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("附加单号"), head), 2, 0);
    grid->addWidget(m_annex, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注"), head), 2, 2);
    grid->addWidget(m_note, 2, 3, 1, 3);
    layout->addWidget(head);

    m_entry = new QGroupBox(QStringLiteral("添加调拨产品"), this);
    auto *entry = new QGridLayout(m_entry);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("录入方式"), m_entry));
    m_modes = new QButtonGroup(this);
    auto *regular = new QRadioButton(QStringLiteral("常规"), m_entry);
    auto *byShortCode = new QRadioButton(QStringLiteral("简码"), m_entry);
    auto *byBarCode = new QRadioButton(QStringLiteral("条码"), m_entry);
    m_modes->addButton(regular, Regular);
    m_modes->addButton(byShortCode, ByShortCode);
    m_modes->addButton(byBarCode, ByBarCode);
    regular->setChecked(true);
    modeRow->addWidget(regular);
    modeRow->addWidget(byShortCode);
    modeRow->addWidget(byBarCode);
    modeRow->addStretch();
    entry->addLayout(modeRow, 0, 0, 1, 6);
    m_cate = new QComboBox(m_entry);
    m_product = new QComboBox(m_entry);
    m_product->setMinimumWidth(220);
    m_barCode = new QLineEdit(m_entry);
    m_shortCode = new QLineEdit(m_entry);
    m_shortCode->setMaximumWidth(60);
    m_barCodeEnter = new QCheckBox(QStringLiteral("条码以回车结尾"), m_entry);
    entry->addWidget(new QLabel(QStringLiteral("产品分类"), m_entry), 1, 0);
    entry->addWidget(m_cate, 1, 1);
    entry->addWidget(new QLabel(QStringLiteral("产品"), m_entry), 1, 2);
    entry->addWidget(m_product, 1, 3);
    // The row holds the caption at 0, the radio buttons at 1 to 3 and the stretch at 4. Inserting
    // at 4 and then 5 puts the short-code caption and field after the buttons and pushes the
    // stretch to the end.
    modeRow->insertWidget(4, new QLabel(QStringLiteral("简码"), m_entry));
    modeRow->insertWidget(5, m_shortCode);
    entry->addWidget(new QLabel(QStringLiteral("条码"), m_entry), 1, 4);
    entry->addWidget(m_barCode, 1, 5);
    entry->addWidget(m_barCodeEnter, 1, 6);
    m_stock = valueLabel(m_entry);
    m_price = new QDoubleSpinBox(m_entry);
    // The box clamps to this range and rounds to two decimals, so a price set by code is also held
    // as shown, and neither price nor amount can be negative.
    m_price->setRange(0, 99999999);
    m_price->setDecimals(2);
    m_amount = new QDoubleSpinBox(m_entry);
    m_amount->setRange(0, 99999999);
    m_amount->setDecimals(2);
    m_entryMoney = valueLabel(m_entry);
    entry->addWidget(new QLabel(QStringLiteral("当前库存"), m_entry), 2, 0);
    entry->addWidget(m_stock, 2, 1);
    entry->addWidget(new QLabel(QStringLiteral("调拨单价"), m_entry), 2, 2);
    entry->addWidget(m_price, 2, 3);
    entry->addWidget(new QLabel(QStringLiteral("调拨数量"), m_entry), 2, 4);
    entry->addWidget(m_amount, 2, 5);
    entry->addWidget(new QLabel(QStringLiteral("金额合计"), m_entry), 3, 4);
    entry->addWidget(m_entryMoney, 3, 5);
    auto *entryButtons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("新增调拨产品"), m_entry);
    m_removeOne = new QPushButton(QStringLiteral("清除当前产品项目"), m_entry);
    m_removeAll = new QPushButton(QStringLiteral("清除全部产品项目"), m_entry);
    entryButtons->addWidget(m_add);
    entryButtons->addWidget(m_removeOne);
    entryButtons->addWidget(m_removeAll);
    entryButtons->addStretch();
    entry->addLayout(entryButtons, 4, 0, 1, 7);
    layout->addWidget(m_entry);

    m_lines = TransferGrid::Make(this, {QStringLiteral("序号"), QStringLiteral("产品种类"), QStringLiteral("产品名称"),
                                        QStringLiteral("产品调拨|数量"), QStringLiteral("产品调拨|单位"),
                                        QStringLiteral("产品调拨|单价"), QStringLiteral("金额合计")});
    m_lines->setColumnWidth(0, 50);
    m_lines->setColumnWidth(2, 200);
    layout->addWidget(m_lines, 1);

    auto *bottom = new QHBoxLayout;
    m_print = new QCheckBox(QStringLiteral("提交后打印单据"), this);
    m_print->setChecked(m_startPrint);
    m_action = new QPushButton(QStringLiteral("提交调拨单"), this);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    bottom->addWidget(m_print);
    bottom->addStretch();
    bottom->addWidget(m_action);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    // Makes a slot from a member function and runs it inside HandlerGuard. The inner lambda takes
    // no parameters, so arguments of the signal are dropped, and it copies the pointer because it
    // outlives this method.
    const auto guarded = [this](void (Tfm_store_AllotBillDetails::*handler)()) {
        return [this, handler] { HandlerGuard::Run(nullptr, [this, handler] { (this->*handler)(); }); };
    };
    // idClicked is sent for clicks and not for setChecked, so SetEntryMode can check the button
    // itself without being called again.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { SetEntryMode(id); });
    // The category reacts to changes made by code as well, which lets Load reset the product list
    // by setting the index. The product box uses activated, so filling it in categoryChosen
    // chooses nothing.
    connect(m_cate, &QComboBox::currentIndexChanged, this, guarded(&Tfm_store_AllotBillDetails::categoryChosen));
    connect(m_product, &QComboBox::activated, this, guarded(&Tfm_store_AllotBillDetails::productChosen));
    // Keeps the destination in m_bill in step with the box, with id 0 when nothing is selected.
    // choose and commit read it from there and not from the widget.
    connect(m_dest, &QComboBox::currentIndexChanged, this, [this] {
        const int i = m_dest->currentIndex();
        m_bill.destShopId = i >= 0 ? m_dest->itemData(i).toInt() : 0;
        m_bill.destShopName = i >= 0 ? m_dest->itemText(i) : QString();
    });
    // With the box for codes ending in Enter checked, the timer stays idle and returnPressed below
    // does the look-up. textEdited ignores changes by code, so clearing the field starts no
    // search.
    connect(m_barCode, &QLineEdit::textEdited, this, [this] {
        if (!m_barCodeEnter->isChecked())
            m_barCodeTimer.start();
    });
    connect(m_shortCode, &QLineEdit::textEdited, this,
            [this](const QString &text) { HandlerGuard::Run(nullptr, [this, text] { shortCodeTyped(text); }); });
    connect(m_barCode, &QLineEdit::returnPressed, this, [this] {
        if (m_barCodeEnter->isChecked())
            HandlerGuard::Run(nullptr, [this] { barCodeLookUp(); });
    });
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this] { updateEntryMoney(); });
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, [this] { updateEntryMoney(); });
    connect(m_add, &QPushButton::clicked, this, guarded(&Tfm_store_AllotBillDetails::addLine));
    connect(m_removeOne, &QPushButton::clicked, this, guarded(&Tfm_store_AllotBillDetails::removeCurrent));
    connect(m_removeAll, &QPushButton::clicked, this, guarded(&Tfm_store_AllotBillDetails::removeAll));
    connect(m_action, &QPushButton::clicked, this, guarded(&Tfm_store_AllotBillDetails::action));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // keyPressEvent moves along this chain on Enter, so the order is also the path of keyboard
    // entry from the destination to the add button. Disabled fields are passed over.
    setTabOrder(m_dest, m_annex);
    setTabOrder(m_annex, m_note);
    setTabOrder(m_note, m_cate);
    setTabOrder(m_cate, m_product);
    setTabOrder(m_product, m_price);
    setTabOrder(m_price, m_amount);
    setTabOrder(m_amount, m_add);
}

// Returns false after showing the message, and Execute then does not open the dialog. The header
// and lines are drawn after the try block, for both kinds of bill.
bool Tfm_store_AllotBillDetails::Load()
{
    try {
        if (m_billId == 0) {
            const NewAllotBill fresh = m_bills.NewBill();
            m_bill = AllotBill();
            m_bill.billCode = fresh.billCode;
            m_bill.billDate = m_bills.BusinessDate();
            m_bill.sourShopName = QStringLiteral("本店");
            m_priceMode = fresh.priceMode;
            m_dest->clear();
            for (const AllotShop &s : fresh.destShops)
                m_dest->addItem(s.name, s.id);
            // The first item added to an empty box becomes current by itself. Going back to -1
            // makes the user pick a destination, and the connected handler sets destShopId to 0
            // again.
            m_dest->setCurrentIndex(-1);
            // The list has to be in place before the categories are filled, because adding the
            // first category already runs categoryChosen, which reads it.
            m_offered = m_bills.OfferedProducts();
            m_cate->clear();
            // Categories appear in the order in which the products first name them: products with
            // category ids 3, 3, 5, 3 give the two entries 3 and 5.
            QList<int> seen;
            for (const AllotProduct &p : std::as_const(m_offered))
                if (!seen.contains(p.cateId)) {
                    seen << p.cateId;
                    m_cate->addItem(p.cateName, p.cateId);
                }
            // Clears the automatic selection. The signal runs categoryChosen, which empties the
            // product box again.
            m_cate->setCurrentIndex(-1);
            SetEntryMode(Regular);
            m_product->setEnabled(false);
            m_entry->setVisible(true);
            m_action->setText(QStringLiteral("提交调拨单"));
            m_print->setText(QStringLiteral("提交后打印单据"));
            m_print->setVisible(true);
            m_action->setEnabled(true);
        } else {
            m_bill = m_bills.LoadBill(m_billId);
            m_dest->clear();
            // As the first item this becomes current, and the handler writes the same id and name
            // back into m_bill.
            m_dest->addItem(m_bill.destShopName, m_bill.destShopId);
            m_dest->setEnabled(false);
            m_annex->setReadOnly(true);
            m_note->setReadOnly(true);
            for (QWidget *w : {static_cast<QWidget *>(m_annex), static_cast<QWidget *>(m_note)})
                w->setStyleSheet(QStringLiteral("background-color: #e8e8e8"));
            m_entry->setVisible(false);
            // Confirming comes before cancelling when a bill allows both. action tests in the same
            // order, so change the two together or the button's text and its effect will differ.
            if (m_bill.canConfirm) {
                m_action->setText(QStringLiteral("确认调拨到本店"));
                m_action->setEnabled(true);
                m_print->setText(QStringLiteral("确认成功后打印单据"));
                m_print->setVisible(true);
            } else {
                m_action->setText(QStringLiteral("撤销调拨单"));
                m_action->setEnabled(m_bill.canCancel);
                m_print->setVisible(false);
            }
        }
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    showHeader();
    showLines();
    // An existing bill is read only: its one action waits under the cursor.
    if (m_billId != 0)
        m_action->setFocus();
    return true;
}

// Returns 0 with print untouched if the bill cannot be loaded. Otherwise print takes the state of
// the check box, even if the dialog was just closed.
int Tfm_store_AllotBillDetails::Execute(TransferBills &bills, int billId, bool canChangePrice, bool &print, QWidget *parent,
                                        IProductShortCodeFinder *finder)
{
    Tfm_store_AllotBillDetails form(bills, billId, canChangePrice, print, parent);
    form.SetShortCodeFinder(finder);
    if (!form.Load())
        return 0;
    form.exec();
    print = form.Print();
    return form.Result();
}

// Enter moves to the next field instead of reaching QDialog, which would press its default button
// and could submit a half-filled bill. When a button has the focus the key goes on to QDialog and
// presses it as usual.
void Tfm_store_AllotBillDetails::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    if (enter && focus && !qobject_cast<QPushButton *>(focus)) {
        // The bar-code field has taken its code already (returnPressed).
        if (focus != m_barCode)
            focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tfm_store_AllotBillDetails::Print() const { return m_print->isChecked(); }

void Tfm_store_AllotBillDetails::showHeader()
{
    m_code->setText(m_bill.billCode);
    m_date->setText(m_bill.billDate.toString(QStringLiteral("yyyy-MM-dd")));
    m_status->setText(billStateText(m_bill.status));
    m_source->setText(m_bill.sourShopName);
    m_annex->setText(m_bill.annexCode);
    m_note->setText(m_bill.note);
    m_total->setText(TransferReply::Text(m_bill.totalMoney));
}

// Redraws every row, so that grid row r is m_bill.lines[r]; removeCurrent depends on this. The
// total is taken from m_bill as it stands, so callers must bring totalMoney up to date first.
void Tfm_store_AllotBillDetails::showLines()
{
    m_lines->setRowCount(int(m_bill.lines.size()));
    for (int r = 0; r < m_bill.lines.size(); ++r) {
        const AllotLine &l = m_bill.lines[r];
        TransferGrid::SetRow(m_lines, r,
                             {QString::number(r + 1), l.cateName, l.productName, TransferGrid::Number(l.amount), l.unit,
                              TransferGrid::Number(l.Price()), TransferGrid::Number(l.money)});
    }
    m_total->setText(TransferReply::Text(m_bill.totalMoney));
    updateButtons();
}

// Lines can be removed from a new bill that has some, and adding needs a chosen product. It has to
// run after each change of m_chosen or of the lines, which choose and showLines take care of.
void Tfm_store_AllotBillDetails::updateButtons()
{
    const bool isNew = m_billId == 0;
    m_removeOne->setEnabled(isNew && !m_bill.lines.isEmpty());
    m_removeAll->setEnabled(isNew && !m_bill.lines.isEmpty());
    m_add->setEnabled(m_chosen != nullptr);
}

// Drops the chosen product and enables the fields of one mode only. The product box needs a
// selected category besides, since it is filled by category.
void Tfm_store_AllotBillDetails::SetEntryMode(int mode)
{
    if (QAbstractButton *b = m_modes->button(mode))
        b->setChecked(true);
    choose(nullptr);
    if (mode == ByBarCode)
        m_barCode->clear();
    m_cate->setEnabled(mode == Regular);
    m_product->setEnabled(mode == Regular && m_cate->currentIndex() >= 0);
    m_barCode->setEnabled(mode == ByBarCode);
    m_shortCode->setEnabled(mode == ByShortCode);
}

void Tfm_store_AllotBillDetails::shortCodeTyped(const QString &text)
{
    // A letter opens the item finder on it; whatever was typed is cleared.
    const QChar letter = text.isEmpty() ? QChar() : text.at(text.size() - 1).toUpper();
    m_shortCode->clear();
    // The last character typed decides, in either case: both "xb" and "xB" give B. An empty text
    // leaves a null character, which sorts below A and ends here too.
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z') || !m_findShortCode)
        return;
    // An id of 0 or less, or one that is not among the offered products, chooses nothing. The loop
    // looks for the entry in m_offered because choose keeps the pointer it is given.
    const int id = m_findShortCode->FindProduct(this, letter.toLower());
    for (const AllotProduct &p : std::as_const(m_offered))
        if (id > 0 && p.id == id) {
            choose(&p);
            return;
        }
}

void Tfm_store_AllotBillDetails::categoryChosen()
{
    m_product->clear();
    const int cate = m_cate->currentIndex() >= 0 ? m_cate->currentData().toInt() : -1;
    // The item data is the index in m_offered and not the product id. With category ids 3, 5, 3
    // and category 3 selected, the box has two rows carrying 0 and 2, which productChosen turns
    // back into pointers.
    for (int i = 0; i < m_offered.size(); ++i)
        if (m_offered[i].cateId == cate)
            m_product->addItem(m_offered[i].code + QLatin1Char(':') + m_offered[i].name, i);
    m_product->setCurrentIndex(-1);
    m_product->setEnabled(cate >= 0);
    choose(nullptr);
}

void Tfm_store_AllotBillDetails::productChosen()
{
    const int i = m_product->currentIndex() >= 0 ? m_product->currentData().toInt() : -1;
    choose(i >= 0 && i < m_offered.size() ? &m_offered[i] : nullptr);
}

// Compares the whole trimmed code exactly, and the first match wins. The test for an empty code
// keeps a blank field from finding a product that has no bar code.
void Tfm_store_AllotBillDetails::barCodeLookUp()
{
    const QString code = m_barCode->text().trimmed();
    for (const AllotProduct &p : std::as_const(m_offered))
        if (!code.isEmpty() && p.barCode == code) {
            choose(&p);
            return;
        }
}

// Sets or, with null, clears the product about to be added, whichever mode found it. The pointer
// must lead into m_offered, as it is kept until the next call.
void Tfm_store_AllotBillDetails::choose(const AllotProduct *product)
{
    m_chosen = product;
    m_stock->setText(product ? TransferGrid::Number(product->stock) : QString());
    m_amount->setValue(product ? 1 : 0);
    // Zero stays if there is no destination yet or no price comes back, and the user can type one.
    // Otherwise the proposal depends on the price mode that came with the new bill.
    m_price->setValue(0);
    if (product && m_bill.destShopId > 0) {
        // Without a destination there is no transfer price to ask for.
        if (const std::optional<double> price = m_bills.AllotPrice(product->id, m_bill.destShopId)) {
            const double proposed = TransferBills::ProposedPrice(*product, *price, m_priceMode);
            if (proposed != m_price->value())
                m_price->setValue(proposed);
        }
    }
    // Called directly because the spin boxes send no signal when the value set equals the one they
    // hold, for example when amount 1 follows amount 1.
    updateEntryMoney();
    updateButtons();
    if (product)
        m_amount->setFocus();
}

void Tfm_store_AllotBillDetails::updateEntryMoney()
{
    m_entryMoney->setText(TransferGrid::Number(m_price->value() * m_amount->value()));
}

void Tfm_store_AllotBillDetails::addLine()
{
    // Must stay first: the lines below use m_chosen without a test, and as no result is read here,
    // a refusal can stop them only by an exception.
    m_bills.CheckNewLine(m_chosen, m_amount->value(), m_bill.lines);
    AllotLine line;
    line.localItemId = m_chosen->id;
    line.globalItemId = m_bills.GlobalKeyOf(m_chosen->id);
    line.unit = m_chosen->unit;
    line.amount = m_amount->value();
    // Price times amount, as updateEntryMoney shows it: 2.50 times 3 gives 7.50.
    line.money = m_price->value() * line.amount;
    line.productName = m_chosen->name;
    line.cateName = m_chosen->cateName;
    m_bill.lines.append(line);
    // Summed anew from all lines and not adjusted, so the total cannot drift from them: lines of
    // 20 and 15.50 give 35.50.
    m_bill.totalMoney = 0;
    for (const AllotLine &l : std::as_const(m_bill.lines))
        m_bill.totalMoney += l.money;
    // The line is complete by now, so choose may clear the entry fields it was read from. The
    // focus returns to where the current mode starts, ready for the next product, and is set after
    // choose.
    if (m_modes->checkedId() == ByShortCode) {
        choose(nullptr);
        m_shortCode->setFocus();
    } else if (m_modes->checkedId() == ByBarCode) {
        m_barCode->clear();
        choose(nullptr);
        m_barCode->setFocus();
    } else {
        m_product->setCurrentIndex(-1);
        choose(nullptr);
        m_cate->setFocus();
    }
    showLines();
}

void Tfm_store_AllotBillDetails::removeCurrent()
{
    // Without a current row this is -1 and nothing happens. The line leaves m_bill only; the
    // server is not involved before commit.
    const int row = m_lines->currentRow();
    if (row < 0 || row >= m_bill.lines.size())
        return;
    m_bill.lines.removeAt(row);
    m_bill.totalMoney = 0;
    for (const AllotLine &l : std::as_const(m_bill.lines))
        m_bill.totalMoney += l.money;
    showLines();
}

void Tfm_store_AllotBillDetails::removeAll()
{
    m_bill.lines.clear();
    m_bill.totalMoney = 0;
    showLines();
}

void Tfm_store_AllotBillDetails::action()
{
    if (m_billId == 0)
        commit();
    else if (m_bill.canConfirm)
        confirm();
    else
        cancelBill();
}

// Sends the new bill after a question. Lines and destination are already in m_bill, while the
// annex code and note are read from their fields here. An outcome other than Done leaves the
// dialog open with the entries intact.
void Tfm_store_AllotBillDetails::commit()
{
    if (MessageService::question(QStringLiteral("确定提交当前调拨单 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    m_bill.annexCode = m_annex->text();
    m_bill.note = m_note->text();
    try {
        if (m_bills.Commit(m_bill, Print()) != TransferBills::Outcome::Done)
            return;
    } catch (const TransferNoAnswer &e) {
        // The bill is kept here until the server says what it did: the
        // screen closes so that it is not sent a second time.
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        reject();
        return;
    }
    // Set only once the bill is booked, so the paths that return early or reject leave m_result as
    // it was.
    m_result = m_bill.id;
    if (Print())
        printBooked(false, m_bill.billCode);
    MessageService::information(QStringLiteral("本次调拨操作完成"), MessageService::hintCaption(), this);
    accept();
}

// Because the failure ends here, commit and confirm still reach their closing message and accept.
// allotIn is false for a bill sent out and true for one taken in.
void Tfm_store_AllotBillDetails::printBooked(bool allotIn, const QString &code)
{
    // The move stands whatever the printer does; a failed print is said.
    try {
        m_bills.PrintBooked(allotIn, code);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

void Tfm_store_AllotBillDetails::cancelBill()
{
    if (MessageService::question(QStringLiteral("确定撤销当前调拨单 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    try {
        m_bills.Cancel(m_bill);
    } catch (const TransferNoAnswer &e) {
        // Without an answer it is unknown whether the bill was cancelled, so the dialog closes as
        // rejected and m_result is not set, as in commit.
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        reject();
        return;
    }
    m_result = m_bill.id;
    MessageService::information(QStringLiteral("本次调拨单撤销完成"), MessageService::hintCaption(), this);
    accept();
}

void Tfm_store_AllotBillDetails::confirm()
{
    // The callback returns true both for a booked bill and for one left without an answer; pending
    // tells them apart after Execute. With pending set the dialog rejects and leaves m_result
    // alone, otherwise it stores the id and accepts.
    bool pending = false;
    // Read once, so that the booking and the printing after it follow the same choice.
    const bool print = Print();
    const bool done = Tfm_store_ProductAllotConfirm::Execute(
        m_canChangePrice, m_bill.lines,
        [this, print, &pending](const QList<AllotLine> &lines) {
            if (MessageService::question(QStringLiteral("确认当前从连锁仓库调拨产品在本店上帐吗 ?"),
                                         MessageService::hintCaption()) != MessageService::Answer::Yes)
                return false;
            try {
                // Books the lines handed over by the confirm dialog, which may differ from those
                // in m_bill. A refused question or an outcome other than Done returns false, and
                // so reports that nothing was completed.
                if (m_bills.Confirm(m_bill, lines, print) != TransferBills::Outcome::Done)
                    return false;
            } catch (const TransferNoAnswer &e) {
                MessageService::warning(e.message(), MessageService::hintCaption(), this);
                pending = true;
                return true;
            }
            if (print)
                printBooked(true, m_bill.billCode);
            MessageService::information(QStringLiteral("当前连锁仓库调拨确认操作完成"), MessageService::hintCaption(), this);
            return true;
        },
        this);
    // Nothing was booked, so the bill stays open and can be confirmed again.
    if (!done)
        return;
    if (pending) {
        reject();
        return;
    }
    m_result = m_bill.id;
    accept();
}

} // namespace quellix
