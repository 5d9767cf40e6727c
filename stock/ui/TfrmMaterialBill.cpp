/*
 * Runs the modal form on which one stock bill of a given type is shown, edited, saved, audited,
 * voided, found and printed. The bill lives in m_doc: line edits go there at once, header edits
 * stay in the widgets until readHeader collects them, and showBill draws the document back onto
 * the form. m_state says where the bill stands: 0 shown as loaded, 1 new, 2 edited, 3 just saved.
 * m_showing is up while code fills the widgets, so that their change signals are not taken as
 * typing. Prepare must run after the constructor and before exec, since it fills the lists and
 * puts a first bill on the form.
 */
#include "TfrmMaterialBill.h"

#include "IStockFormServices.h"
#include "StockForms.h"
#include "core/gui/MessageService.h"
#include "core/gui/TDMSysGui.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "stock/MaterialSettings.h"
#include "stock/TDM_Material.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QActionGroup>

#include <limits>

namespace quellix {

namespace {

// Captions that differ by bill type, held as UTF-8 literals. They live for the whole program, so
// the struct is copied freely, and users turn them into QString with fromUtf8.
struct TypeLabels
{
    const char *owner;
    const char *ownerCode;
    const char *employee;
    const char *employeeCode;
};

// Maps the bill type to its captions; the constructor takes the header labels from here and
// FindBill the column titles. Type 5, for instance, keeps the customer captions of type 2 but
// names the employee as types 3 to 9 do. An unknown type gets empty texts, not null pointers.
TypeLabels labelsOf(int type)
{
    switch (type) {
    case 1: return {"供货商", "供货商编码", "采购员", "采购员编码"};
    case 2: return {"顾客", "顾客编码", "销售员", "销售员编码"};
    case 3:
    case 4: return {"盘点人", "盘点人编码", "经办人", "经办人编码"};
    case 5: return {"顾客", "顾客编码", "经办人", "经办人编码"};
    case 6: return {"供货商", "供货商编码", "经办人", "经办人编码"};
    case 7: return {"领用人", "领用人编码", "经办人", "经办人编码"};
    case 8: return {"源仓库", "源仓库编码", "经办人", "经办人编码"};
    case 9: return {"目标仓库", "目标仓库编码", "经办人", "经办人编码"};
    default: return {"", "", "", ""};
    }
}

// The code cell's editor reports its keys to the form, which opens the
// quick picker on a lower-case letter.
class CodeCellDelegate : public QStyledItemDelegate
{
public:
    // The form is kept apart from the QObject parent: the parent owns the delegate, the form only
    // receives the editors' events.
    CodeCellDelegate(QObject *form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The property marks the editor as a code cell and carries its row; the form's eventFilter
        // recognises the editor by it and reads the row back.
        editor->setProperty("billRow", index.row());
        editor->installEventFilter(m_form);
        return editor;
    }

private:
    QObject *m_form;
};

// Text of a numeric cell. A null value gives an empty cell, so "nothing entered" stays distinct
// from 0, which is shown as a number.
QString billCellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return FloatToStr(v.toDouble());
}

// Fills a combo box with an empty entry followed by one entry per row. Each entry carries the list
// {id, code, name}, and selectId and readHeader read it by position, so that order must stay. Id 7
// with code K1 and name Office is shown as "K1.Office".
void fillList(QComboBox *box, const QList<TDM_Material::CodeName> &rows)
{
    box->clear();
    // The empty entry has id 0, which is what a bill without an owner or employee yields, so such
    // a bill selects it.
    box->addItem(QString(), QVariantList{0, QString(), QString()});
    for (const TDM_Material::CodeName &r : rows)
        box->addItem(r.code + QLatin1Char('.') + r.name, QVariantList{r.id, r.code, r.name});
}

// Selects the entry whose data starts with the id. An id that is not in the list falls back to
// index 0, the empty entry, so the box does not keep the previous bill's choice.
void selectId(QComboBox *box, int id)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toList().value(0).toInt() == id) {
            box->setCurrentIndex(i);
            return;
        }
    box->setCurrentIndex(0);
}


} // namespace

// Builds the widgets and connections for one bill type, which stays fixed for the life of the
// form. No bill is loaded here; that is left to Prepare.
TfrmMaterialBill::TfrmMaterialBill(const Modules &modules, int billType, QWidget *parent)
    : StockBillDialog(parent), m_modules(modules),
      m_doc(*modules.material, *modules.baseData, billType)
{
    setObjectName(QStringLiteral("frmMaterialBill"));
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a tool button that calls a member function without arguments or result. With edits set
    // the button also joins m_editButtons, which setEditable switches on and off with the right to
    // edit.
    auto button = [this, bar](const QString &text, void (TfrmMaterialBill::*slot)(), bool edits = false) {
        auto *b = new QToolButton(bar);
        b->setText(text);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
        if (edits)
            m_editButtons.append(b);
        return b;
    };
    button(QStringLiteral("新建"), &TfrmMaterialBill::NewBill, true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Wired by hand because SaveBill returns bool and so does not fit the helper's pointer type;
    // the result is dropped here.
    auto *save = new QToolButton(bar);
    save->setText(QStringLiteral("保存"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    bar->addWidget(save);
    m_editButtons.append(save);
    connect(save, &QToolButton::clicked, this, [this] { SaveBill(); });
    button(QStringLiteral("删除"), &TfrmMaterialBill::DeleteBill, true)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bar->addSeparator();
    button(QStringLiteral("插行"), &TfrmMaterialBill::InsertLine, true);
    button(QStringLiteral("删行"), &TfrmMaterialBill::DeleteLine, true);
    button(QStringLiteral("产品"), &TfrmMaterialBill::PickProducts, true);
    bar->addSeparator();
    button(QStringLiteral("审核"), &TfrmMaterialBill::AuditBill);
    button(QStringLiteral("作废"), &TfrmMaterialBill::VoidBill);
    button(QStringLiteral("生成汇总数据"), &TfrmMaterialBill::RefreshSummary);
    bar->addSeparator();
    button(QStringLiteral("最前"), &TfrmMaterialBill::GotoFirst);
    button(QStringLiteral("上条"), &TfrmMaterialBill::GotoPrior);
    button(QStringLiteral("下条"), &TfrmMaterialBill::GotoNext);
    button(QStringLiteral("最后"), &TfrmMaterialBill::GotoLast);
    button(QStringLiteral("转到"), &TfrmMaterialBill::GotoCode);
    button(QStringLiteral("查找"), &TfrmMaterialBill::FindBill)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    bar->addSeparator();
    // The two print buttons are also wired by hand, as PrintBill needs to be told whether to
    // preview.
    auto *preview = new QToolButton(bar);
    preview->setText(QStringLiteral("预览"));
    bar->addWidget(preview);
    connect(preview, &QToolButton::clicked, this, [this] { PrintBill(true); });
    auto *print = new QToolButton(bar);
    print->setText(QStringLiteral("打印"));
    bar->addWidget(print);
    connect(print, &QToolButton::clicked, this, [this] { PrintBill(false); });
    // The print formats the type offers, ticked as the setting says.
    if (m_doc.FormatSetting() > 0) {
        auto *formats = new QToolButton(bar);
        formats->setText(QStringLiteral("打印格式"));
        formats->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(formats);
        const int type = billType;
        // Paper formats by type, each with the number stored through SetPrintFormat. Type 2 meets
        // all three conditions and gets 0, 1, 2 and 3; type 1 gets 0 and 1; type 5 gets 0 and 3;
        // type 7 gets 0, 2 and 3; other types only 0.
        const QList<std::pair<int, QString>> offered = [type] {
            QList<std::pair<int, QString>> f{{0, QStringLiteral("B5")}};
            if (type == 1 || type == 2)
                f.append({1, QStringLiteral("A4")});
            if (type == 2 || type == 7)
                f.append({2, QStringLiteral("22 X 14")});
            if (type == 2 || type == 5 || type == 7)
                f.append({3, QStringLiteral("58小票")});
            return f;
        }();
        // The action group makes the formats exclude each other, so picking one unticks the last.
        auto *group = new QActionGroup(menu);
        for (const auto &[value, text] : offered) {
            QAction *a = menu->addAction(text);
            a->setCheckable(true);
            a->setChecked(m_doc.PrintFormat() == value);
            group->addAction(a);
            // The init capture copies the number out of the structured binding, so the handler
            // keeps its own value after the loop has moved on.
            connect(a, &QAction::triggered, this, [this, value = value] { m_doc.SetPrintFormat(value); });
        }
        // Only type 7 offers the choice of how its unit price is worked out.
        if (billType == 7) {
            menu->addSeparator();
            QMenu *priceMode = menu->addMenu(QStringLiteral("领用出库计算单价的方式"));
            auto *modes = new QActionGroup(priceMode);
            const int current = modules.material->GetNumber(MaterialSettings::MaterialUsePriceCalcMode);
            // The stored mode is the position of the text in the list below, counted from 1: a
            // setting of 2 ticks the second entry. Reordering the texts would change the meaning
            // of settings already stored.
            int value = 1;
            for (const QString &text : {QStringLiteral("最近进价"), QStringLiteral("成本单价"), QStringLiteral("产品成本")}) {
                QAction *a = priceMode->addAction(text);
                a->setCheckable(true);
                a->setChecked(current == value);
                modes->addAction(a);
                connect(a, &QAction::triggered, this, [this, value] {
                    m_modules.material->SetNumber(MaterialSettings::MaterialUsePriceCalcMode, value);
                });
                ++value;
            }
        }
        formats->setMenu(menu);
        bar->addWidget(formats);
    }
    auto *options = new QToolButton(bar);
    options->setText(QStringLiteral("选项"));
    options->setPopupMode(QToolButton::InstantPopup);
    auto *optionMenu = new QMenu(options);
    QAction *productInfo = optionMenu->addAction(QStringLiteral("产品信息(&P)"));
    productInfo->setShortcut(QKeySequence(Qt::Key_F8));
    // The action is added to the form as well as to the menu, so that F8 works while the menu is
    // closed.
    addAction(productInfo);
    connect(productInfo, &QAction::triggered, this, [this] { PickProducts(); });
    QAction *intellisense = optionMenu->addAction(QStringLiteral("输入产品时，启用智能感知"));
    intellisense->setCheckable(true);
    // Ticked before the signal is connected, so showing the current setting does not write it
    // back.
    intellisense->setChecked(modules.material->GetFlag(MaterialSettings::MaterialBillIntellisense));
    connect(intellisense, &QAction::toggled, this,
            [this](bool on) { m_modules.material->SetFlag(MaterialSettings::MaterialBillIntellisense, on); });
    options->setMenu(optionMenu);
    bar->addWidget(options);
    auto *exit = new QToolButton(bar);
    exit->setText(QStringLiteral("退出"));
    bar->addWidget(exit);
    connect(exit, &QToolButton::clicked, this, &QDialog::close);

    m_title = StockForms::TitleLabel(QString(), this);

    auto *head = new QWidget(this);
    auto *g = new QGridLayout(head);
    edtCode = new QLineEdit(head);
    edtCode->setReadOnly(true);
    edtDate = new QDateTimeEdit(head);
    edtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edtDate->setCalendarPopup(true);
    const TypeLabels labels = labelsOf(billType);
    lblOwner = new QLabel(QString::fromUtf8(labels.owner) + QStringLiteral("："), head);
    // The owner's combo box and the customer field are both created whatever the type, and the one
    // not needed is hidden below. Other methods can therefore use either without a null check.
    cmbOwner = new QComboBox(head);
    edtCustomer = new QLineEdit(head);
    edtCustomer->setReadOnly(true);
    btnCustomer = new QPushButton(QStringLiteral("选择顾客"), head);
    lblEmployee = new QLabel(QString::fromUtf8(labels.employee) + QStringLiteral("："), head);
    cmbEmployee = new QComboBox(head);
    edtRemark = new QLineEdit(head);
    lblMen = new QLabel(head);
    lblMarks = new QLabel(head);
    lblMarks->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    g->addWidget(new QLabel(QStringLiteral("单据号："), head), 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("单据日期："), head), 0, 2);
    g->addWidget(edtDate, 0, 3);
    g->addWidget(lblMarks, 0, 4);
    g->addWidget(lblOwner, 1, 0);
    // Types 2 and 5 pick a customer through a dialog into a read-only field; the others show the
    // owner in the combo box.
    const bool customer = billType == 2 || billType == 5;
    if (customer) {
        auto *box = new QHBoxLayout;
        box->addWidget(edtCustomer, 1);
        box->addWidget(btnCustomer);
        g->addLayout(box, 1, 1);
        cmbOwner->hide();
    } else {
        g->addWidget(cmbOwner, 1, 1);
        edtCustomer->hide();
        btnCustomer->hide();
    }
    g->addWidget(lblEmployee, 1, 2);
    g->addWidget(cmbEmployee, 1, 3);
    auto *remarkLabel = new QLabel(QStringLiteral("备注："), head);
    remarkLabel->setBuddy(edtRemark);
    g->addWidget(remarkLabel, 2, 0);
    g->addWidget(edtRemark, 2, 1, 1, 3);
    g->addWidget(lblMen, 3, 0, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    m_grid = new QTableWidget(0, colCount, this);
    // The titles follow the order of the column constants, and showLine lists its texts in the
    // same order. A new column has to be put in at the same place in all three.
    m_grid->setHorizontalHeaderLabels({QStringLiteral("产品ID"), QStringLiteral("产品编码"), QStringLiteral("产品名称"),
                                       QStringLiteral("分类"), QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("单位"),
                                       QStringLiteral("账面数量"), QStringLiteral("实际数量"), QStringLiteral("数量"),
                                       QStringLiteral("单价"), QStringLiteral("金额")});
    m_grid->setColumnHidden(colId, true);
    // Only types 3 and 4 compare the book quantity with the counted one, so the two columns are
    // hidden for the rest. They still exist there, and the column numbers stay the same for all
    // types.
    const bool counted = billType == 3 || billType == 4;
    m_grid->setColumnHidden(colAccountAmt, !counted);
    m_grid->setColumnHidden(colTrueAmt, !counted);
    for (const auto &[column, width] : {std::pair{colCode, 90}, {colName, 150}, {colType, 80}, {colSpec, 70}, {colModel, 70},
                                         {colUnit, 50}, {colAccountAmt, 70}, {colTrueAmt, 70}, {colAmount, 70}, {colPrice, 70},
                                         {colTotal, 80}})
        m_grid->setColumnWidth(column, width);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    // The view does not take ownership of a delegate, so the grid is given as its parent to have
    // it deleted along with the grid.
    m_grid->setItemDelegateForColumn(colCode, new CodeCellDelegate(this, m_grid));
    lblFooter = new QLabel(this);
    lblFooter->setAlignment(Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_title);
    layout->addWidget(head);
    layout->addWidget(m_grid, 1);
    layout->addWidget(lblFooter);
    resize(1010, 600);

    // cellChanged also fires when showLine puts items into the grid. Without the guard, drawing a
    // bill would run through cellEdited and mark the bill as edited.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_showing)
            cellEdited(row, column);
    });
    connect(btnCustomer, &QPushButton::clicked, this, [this] { ChooseCustomer(); });
    // textEdited and activated fire on user action only and need no guard. dateTimeChanged also
    // fires when showBill sets the date, so that handler has to look at m_showing.
    for (QWidget *w : {static_cast<QWidget *>(edtDate), static_cast<QWidget *>(cmbOwner), static_cast<QWidget *>(cmbEmployee),
                       static_cast<QWidget *>(edtRemark)}) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textEdited, this, [this] { changed(); });
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, qOverload<int>(&QComboBox::activated), this, [this] { changed(); });
        else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            connect(d, &QDateTimeEdit::dateTimeChanged, this, [this] {
                if (!m_showing)
                    changed();
            });
    }
    // These fields send their events through eventFilter for the Enter key, and the customer and
    // remark fields for the arrow keys too. The code cell's editors join through their delegate.
    for (QWidget *w : {static_cast<QWidget *>(edtDate), static_cast<QWidget *>(cmbOwner), static_cast<QWidget *>(edtCustomer),
                       static_cast<QWidget *>(cmbEmployee), static_cast<QWidget *>(edtRemark)})
        w->installEventFilter(this);
    // Enter in the header moves on with focusNextChild, so this order is also the path that Enter
    // takes. Hidden fields are skipped.
    setTabOrder(edtDate, cmbOwner);
    setTabOrder(cmbOwner, edtCustomer);
    setTabOrder(edtCustomer, btnCustomer);
    setTabOrder(btnCustomer, cmbEmployee);
    setTabOrder(cmbEmployee, edtRemark);
    setTabOrder(edtRemark, m_grid);
}

// Shows the form modally and returns once it is closed. The form lives on the stack, so nothing of
// it outlasts the call.
void TfrmMaterialBill::Execute(const Modules &modules, int billType, int billId, QWidget *parent)
{
    TfrmMaterialBill form(modules, billType, parent);
    form.Prepare(billId);
    form.exec();
}

// Gives the form its texts, lists and first bill. A failure in any of these steps ends in a
// warning, and the form still opens with whatever was set up before it.
void TfrmMaterialBill::Prepare(int billId)
{
    try {
        QString caption, title;
        // Comes first because everything below depends on a known type; for an unknown one the
        // form is disabled and no list or bill is loaded.
        m_typeKnown = m_doc.TypeTexts(caption, title);
        setWindowTitle(caption);
        m_title->setText(title);
        if (!m_typeKnown) {
            // A type without its row cannot be worked with here.
            setEnabled(false);
            return;
        }
        // Done before any bill is loaded or begun, so that the account months are set up by then.
        if (!m_modules.material->IsThisAccountMonthSet())
            m_modules.material->EnsureAccountMonths();
        TDM_Material &material = *m_modules.material;
        const int type = m_doc.BillType();
        const QList<TDM_Material::CodeName> employees = material.Employees();
        // Types 1 and 6 choose from the suppliers, types 3, 4 and 7 from the employees. Types 2
        // and 5 use the customer field instead, and for 8 and 9 showBill puts the bill's own owner
        // name into the box.
        if (type == 1 || type == 6)
            fillList(cmbOwner, material.Suppliers());
        else if (type == 3 || type == 4 || type == 7)
            fillList(cmbOwner, employees);
        fillList(cmbEmployee, employees);
        const bool dateReadOnly = m_modules.material->GetFlag(MaterialSettings::MaterialBillDateIsReadOnly);
        edtDate->setReadOnly(dateReadOnly);
        // The calendar popup goes along with the read-only setting, so a fixed date offers no
        // calendar either.
        edtDate->setCalendarPopup(!dateReadOnly);
        if (dateReadOnly)
            edtDate->setStyleSheet(QStringLiteral("background: #ffffe1;"));
        // A given id wins. Without one, a user who may edit starts on a new bill and anyone else
        // on the last one.
        if (billId > 0)
            loadBill(billId);
        else if (m_doc.Editable())
            NewBill();
        else
            loadBill(m_doc.LastId());
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

// ---- showing ------------------------------------------------------------------------

void TfrmMaterialBill::loadBill(int billId)
{
    // An id of 0 or less, as well as a bill that cannot be loaded, leaves an empty document.
    // showBill then draws blank fields, and setEditable locks the header because the head is
    // empty.
    if (billId <= 0 || !m_doc.Load(billId))
        m_doc.Clear();
    // Whatever was typed before is gone with the load. Callers that must not lose edits run
    // askSave first.
    m_state = 0;
    showBill();
}

// Redraws the bill after lines were added, removed or replaced. Use this rather than showBill
// after such a change, as showBill alone would overwrite header fields that are not yet in the
// document.
void TfrmMaterialBill::showLines()
{
    // The header fields may hold what was typed before this line change;
    // they are taken into the bill first so showing it keeps them.
    if (m_state == 1 || m_state == 2)
        readHeader();
    showBill();
}

// Draws the whole document onto the form: header, marks, lines and footer. It overwrites the
// header widgets, so anything typed there must have gone through readHeader first. It leaves
// m_state alone; the callers set it.
void TfrmMaterialBill::showBill()
{
    m_showing = true;
    const QVariantMap &h = m_doc.head;
    edtCode->setText(h.value(QStringLiteral("vhrBillCode")).toString());
    edtDate->setDateTime(h.value(QStringLiteral("dtmBillDate")).toDateTime());
    selectId(cmbOwner, h.value(QStringLiteral("intCustomOwnerID")).toInt());
    if (m_doc.BillType() == 8 || m_doc.BillType() == 9 || m_doc.BillType() == 2 || m_doc.BillType() == 5)
        edtCustomer->setText(h.value(QStringLiteral("vhrCustomOwnerName")).toString());
    // The combo box has no list for these two types, so it gets the bill's owner as its single
    // entry. That entry carries no id, which is why readHeader passes these types by.
    if (m_doc.BillType() == 8 || m_doc.BillType() == 9) {
        cmbOwner->clear();
        cmbOwner->addItem(h.value(QStringLiteral("vhrCustomOwnerName")).toString());
    }
    selectId(cmbEmployee, h.value(QStringLiteral("intCustomEmployeeID")).toInt());
    edtRemark->setText(h.value(QStringLiteral("vhrRemark")).toString());
    lblMen->setText(QStringLiteral("制单人：%1    修改人：%2    修改时间：%3    审核人：%4")
                        .arg(h.value(QStringLiteral("vhrCreateMan")).toString(), h.value(QStringLiteral("vhrEditMan")).toString(),
                             h.value(QStringLiteral("dtmEditDT")).toString(), h.value(QStringLiteral("vhrAuditMan")).toString()));
    QStringList marks;
    if (m_doc.IsAudited())
        marks << QStringLiteral("已审核");
    if (m_doc.IsVoided())
        marks << QStringLiteral("已作废");
    lblMarks->setText(marks.join(QLatin1Char(' ')));
    // The row count is set before the rows are drawn, since setItem needs the row to exist. It
    // also drops rows left over from a longer bill.
    m_grid->setRowCount(int(m_doc.lines.size()));
    for (int row = 0; row < m_doc.lines.size(); ++row)
        showLine(row);
    // Lowered before the footer is written: the showLine calls above saw the flag up and left the
    // footer alone, so it is computed once for the whole bill.
    m_showing = false;
    setEditable();
    lblFooter->setText(FooterText());
}

// Draws one line by giving its row new items. It is used by showBill for each row and on its own
// after a cell edit; row must be a valid index into the lines.
void TfrmMaterialBill::showLine(int row)
{
    // The old value is put back at the end instead of plain false, because inside showBill the
    // flag has to stay up for the rows still to come.
    const bool was = m_showing;
    m_showing = true;
    const MaterialBillDocument::Line &l = m_doc.lines.at(row);
    const QStringList texts{l.productId ? QString::number(l.productId) : QString(), l.code, l.name, l.type, l.spec, l.model,
                            l.unitName, billCellText(l.accountAmt), billCellText(l.trueAmt), billCellText(l.amount), billCellText(l.price),
                            billCellText(l.total)};
    // The cells are locked when the user may not edit or the bill is audited or voided.
    const bool readOnlyBill = !m_doc.Editable() || m_doc.IsAudited() || m_doc.IsVoided();
    for (int c = 0; c < colCount; ++c) {
        auto *item = new QTableWidgetItem(texts.at(c));
        // Of an open bill only the code, the quantities that are entered, the price and the total
        // can be typed. The total is locked for SaleOut, so there it changes only through the
        // other values.
        const bool editable = !readOnlyBill &&
                              (c == colCode || c == colAmount || c == colPrice || c == colTrueAmt ||
                               (c == colTotal && m_doc.BillType() != TDM_Material::SaleOut));
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Relies on the numeric columns being the last ones, from colAccountAmt onwards.
        if (c >= colAccountAmt)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, c, item);
    }
    m_showing = was;
    // Set only when the line is drawn on its own, as after a cell edit, where the sums may have
    // changed.
    if (!m_showing)
        lblFooter->setText(FooterText());
}

// Adds up quantity and total over the lines of the document, not over the grid texts. Empty lines
// count as 0, because a null value converts to 0; totals of 1000 and 234.5 appear as 1,234.50.
QString TfrmMaterialBill::FooterText() const
{
    double amount = 0, total = 0;
    for (const MaterialBillDocument::Line &l : m_doc.lines) {
        amount += l.amount.toDouble();
        total += l.total.toDouble();
    }
    return QStringLiteral("合计    数量：%1    金额：%2")
        .arg(FormatFloat(QStringLiteral("#,##0.00"), amount), FormatFloat(QStringLiteral("#,##0.00"), total));
}

// Locks or opens the header to suit the bill; the grid cells get their own flags in showLine. An
// empty head counts as closed, since there is no bill to write into.
void TfrmMaterialBill::setEditable()
{
    const bool open = m_doc.Editable() && !m_doc.IsAudited() && !m_doc.IsVoided() && !m_doc.head.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(cmbOwner), static_cast<QWidget *>(cmbEmployee),
                       static_cast<QWidget *>(edtRemark), static_cast<QWidget *>(btnCustomer)})
        w->setEnabled(open);
    edtDate->setEnabled(open);
    // The buttons follow the right to edit and not the state of the bill, so a new bill can be
    // begun while an audited one is shown. The commands behind them check the bill themselves.
    for (QToolButton *b : std::as_const(m_editButtons))
        b->setEnabled(m_doc.Editable());
}

// Marks the bill as edited. A new bill keeps state 1 however much is typed, because NewBill uses
// that value to tell that one is already begun.
void TfrmMaterialBill::changed()
{
    if (m_state == 0 || m_state == 3)
        m_state = 2;
}

// Takes the header widgets into the document. Saving and showLines depend on it, since typing in
// the date, remark or boxes only sets m_state.
void TfrmMaterialBill::readHeader()
{
    QVariantMap &h = m_doc.head;
    h.insert(QStringLiteral("dtmBillDate"), edtDate->dateTime());
    h.insert(QStringLiteral("vhrRemark"), edtRemark->text());
    const int type = m_doc.BillType();
    // For types 2 and 5 ChooseCustomer has already written the owner into the head. For 8 and 9
    // the box entry has no data, so reading it would wipe the owner's id, code and name.
    if (type != 2 && type != 5 && type != 8 && type != 9) {
        const QVariantList owner = cmbOwner->currentData().toList();
        h.insert(QStringLiteral("intCustomOwnerID"), owner.value(0));
        h.insert(QStringLiteral("vhrCustomOwnerCode"), owner.value(1));
        h.insert(QStringLiteral("vhrCustomOwnerName"), owner.value(2));
    }
    // The data list is {id, code, name} as fillList built it. With nothing selected it is empty,
    // and value() then yields invalid variants rather than failing.
    const QVariantList employee = cmbEmployee->currentData().toList();
    h.insert(QStringLiteral("intCustomEmployeeID"), employee.value(0));
    h.insert(QStringLiteral("vhrCustomEmployeeCode"), employee.value(1));
    h.insert(QStringLiteral("vhrCustomEmployeeName"), employee.value(2));
}

// ---- lines ----------------------------------------------------------------------------

void TfrmMaterialBill::SetCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // setText fires cellChanged, so a text set this way goes through cellEdited just like a typed
    // one. The item exists because showLine fills each column of a row.
    m_grid->item(row, column)->setText(text);
}

// Takes a typed cell into the document line and has the row redrawn from it, so values that follow
// from the edit show up as well. Text that the document refuses ends in a warning, and the redraw
// then replaces it with what the line holds.
void TfrmMaterialBill::cellEdited(int row, int column)
{
    if (row < 0 || row >= m_doc.lines.size())
        return;
    const QString text = m_grid->item(row, column)->text().trimmed();
    // This reference is used only by the cases that change values inside the line. The code case
    // removes or replaces lines by index instead, as removing one would leave the reference
    // dangling.
    MaterialBillDocument::Line &line = m_doc.lines[row];
    try {
        switch (column) {
        case colCode: {
            const int id = m_doc.FindProduct(text);
            if (id <= 0) {
                // A code that finds nothing takes its line away.
                m_doc.lines.removeAt(row);
                if (m_doc.lines.isEmpty())
                    m_doc.lines.append(MaterialBillDocument::Line());
                showLines();
                changed();
                return;
            }
            // fillProduct marks the bill as edited and queues its own redraw, so nothing more is
            // done here.
            fillProduct(row, id);
            return;
        }
        case colAmount: m_doc.SetAmount(line, text); break;
        case colPrice: m_doc.SetPrice(line, text); break;
        case colTotal: m_doc.SetTotal(line, text); break;
        case colTrueAmt: m_doc.SetTrueAmt(line, text); break;
        default: return;
        }
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    changed();
    // Queued because showLine replaces the very item whose change is being reported. The redraw
    // waits until the grid has finished with the edit.
    QMetaObject::invokeMethod(this, [this, row] {
        // The line may have been removed by the time the queued call runs, so the row is checked
        // again.
        if (row < m_doc.lines.size())
            showLine(row);
    }, Qt::QueuedConnection);
}

// Puts a product into the given line, for a typed code as well as for a quick pick. The line
// starts afresh, so quantities or prices entered there before do not carry over. Callers make sure
// that row is a valid index.
void TfrmMaterialBill::fillProduct(int row, int productId)
{
    try {
        // Filled in a local first, so that a failure in FillLine leaves the existing line as it
        // was.
        MaterialBillDocument::Line line;
        m_doc.FillLine(line, productId);
        m_doc.lines[row] = line;
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return;
    }
    // Keeps an empty line at the end for the next product: filling row 2 of three lines adds a
    // fourth, while filling row 0 adds none.
    if (row == m_doc.lines.size() - 1)
        m_doc.lines.append(MaterialBillDocument::Line());
    changed();
    // Queued for the same reason as in cellEdited, as this can run inside the grid's change
    // signal. All rows are redrawn because a line may have been added.
    QMetaObject::invokeMethod(this, [this] { showLines(); }, Qt::QueuedConnection);
}

void TfrmMaterialBill::InsertLine()
{
    // A non-empty text is the reason why the lines may not be changed; it is shown and the lines
    // are left alone. The flag is false for inserting and true for deleting.
    const QString refusal = m_doc.LineChangeRefusal(false);
    if (!refusal.isEmpty()) {
        MessageService::warning(refusal, MessageService::hintCaption(), this);
        return;
    }
    if (!m_doc.Editable() || m_doc.head.isEmpty())
        return;
    // Without a current cell currentRow() is -1, which becomes 0, so the line goes to the top.
    // With row 2 current the new line takes index 2 and the old one moves to 3.
    const int row = std::max(0, m_grid->currentRow());
    m_doc.lines.insert(std::min<qsizetype>(row, m_doc.lines.size()), MaterialBillDocument::Line());
    changed();
    showLines();
}

void TfrmMaterialBill::DeleteLine()
{
    const QString refusal = m_doc.LineChangeRefusal(true);
    if (!refusal.isEmpty()) {
        MessageService::warning(refusal, MessageService::hintCaption(), this);
        return;
    }
    const int row = m_grid->currentRow();
    // Row -1, when no cell is current, ends here quietly. The row is tested against the document,
    // which is what the line is removed from.
    if (!m_doc.Editable() || row < 0 || row >= m_doc.lines.size())
        return;
    m_doc.lines.removeAt(row);
    changed();
    showLines();
}

// Lets the user pick products in a dialog and adds each one reported back as a line. The quiet
// return covers a bill that is closed or absent and a form without services.
void TfrmMaterialBill::PickProducts()
{
    if (!m_doc.Editable() || m_doc.head.isEmpty() || m_doc.IsAudited() || m_doc.IsVoided() || !m_modules.services)
        return;
    m_modules.services->PickProducts([this](int productId) {
        try {
            // Built apart from the list, so a product that fails to fill adds no half-made line.
            // The callback then returns false, and true after a product was added.
            MaterialBillDocument::Line line;
            m_doc.FillLine(line, productId);
            // The empty last line takes the product; a new empty one follows.
            if (!m_doc.lines.isEmpty() && m_doc.lines.last().isEmpty())
                m_doc.lines.last() = line;
            else
                m_doc.lines.append(line);
            m_doc.lines.append(MaterialBillDocument::Line());
        } catch (const std::exception &e) {
            MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
            return false;
        }
        changed();
        return true;
    }, this);
    // The callback changes only the document; the grid is redrawn once, after the picker has
    // returned.
    showLines();
}

void TfrmMaterialBill::ChooseCustomer()
{
    if (!m_modules.services)
        return;
    int id = 0;
    QString code, name;
    if (!m_modules.services->PickCustomer(id, code, name, this))
        return;
    // Written straight into the head, because readHeader does not collect the owner for the
    // customer types. The text field is for display only.
    m_doc.head.insert(QStringLiteral("intCustomOwnerID"), id);
    m_doc.head.insert(QStringLiteral("vhrCustomOwnerCode"), code);
    m_doc.head.insert(QStringLiteral("vhrCustomOwnerName"), name);
    edtCustomer->setText(name);
    changed();
}

// ---- commands ---------------------------------------------------------------------------

bool TfrmMaterialBill::askSave()
{
    // Returns true when the caller may replace the bill on the form. States 0 and 3 hold nothing
    // unsaved, so no question is asked.
    if (m_state != 1 && m_state != 2)
        return true;
    switch (MessageService::question(QStringLiteral("是否保存当前单据？"), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNoCancel, this)) {
    // The result of the save decides: if it fails, the caller stops and the typed bill stays on
    // the form.
    case MessageService::Answer::Yes: return SaveBill();
    // State 0 marks the edits as given up, so the step that follows does not ask about them again.
    case MessageService::Answer::No: m_state = 0; return true;
    default: return false;
    }
}

void TfrmMaterialBill::NewBill()
{
    // A new bill already on the form is kept and not started over. From an edited one the user can
    // still turn back in askSave.
    if (!m_doc.Editable() || m_state == 1 || !askSave())
        return;
    try {
        m_doc.NewBill();
        m_state = 1;
        showBill();
        // A read-only date has nothing to type, so the focus goes to the owner instead.
        if (edtDate->isReadOnly())
            cmbOwner->setFocus();
        else
            edtDate->setFocus();
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

// Stores the bill and then offers to audit it. False means that nothing was saved, either because
// nothing was pending or because the check or the saving failed; callers rely on that to stop.
bool TfrmMaterialBill::SaveBill()
{
    if (!m_doc.Editable() || (m_state != 1 && m_state != 2))
        return false;
    try {
        // Must precede the check, since header edits are only in the widgets until now.
        readHeader();
        try {
            m_doc.ValidateBill();
        } catch (const Exception &) {
            // The form is drawn again from the document as the check left it, then the exception
            // goes on to the outer handler for its message. The state is unchanged, so the bill
            // still counts as unsaved.
            showBill();
            throw;
        }
        m_doc.SaveBill();
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return false;
    }
    // Set before the audit question, as the bill is stored from here on whatever the answer. A
    // failed audit gives a warning, but the method still returns true.
    m_state = 3;
    showBill();
    if (MessageService::question(QStringLiteral("单据") + m_doc.head.value(QStringLiteral("vhrBillCode")).toString() +
                                     QStringLiteral("保存成功,是否审核过账？"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        == MessageService::Answer::Yes) {
        try {
            m_doc.AuditBill();
        } catch (const std::exception &e) {
            MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        }
        showBill();
    }
    return true;
}

void TfrmMaterialBill::DeleteBill()
{
    if (!m_doc.Editable() || m_doc.head.isEmpty())
        return;
    try {
        // A bill that was never stored is dropped without the refusal check and without a
        // question.
        if (!m_doc.IsNew()) {
            const QString refusal = m_doc.LineChangeRefusal(true);
            // Thrown rather than shown here, so that it ends in the same warning as a failed
            // deletion.
            if (!refusal.isEmpty())
                throw Exception(refusal);
            if (MessageService::question(QStringLiteral("是否确定要删除此单据？"), MessageService::hintCaption(),
                                         MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes)
                return;
        }
        m_doc.DeleteBill();
        MessageService::information(QStringLiteral("单据删除成功！"), MessageService::hintCaption(), this);
        // The deleted bill must not stay on the form, so the last remaining one takes its place,
        // or an empty form if there is none.
        loadBill(m_doc.LastId());
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

// Audits the bill on the form, saving pending edits first so that what is audited is what the user
// sees. If that save fails, the audit is not tried.
void TfrmMaterialBill::AuditBill()
{
    if (m_doc.head.isEmpty())
        return;
    if ((m_state == 1 || m_state == 2) && !SaveBill())
        return;
    // Tested after the save, because SaveBill offers the audit itself and the user may already
    // have accepted it there.
    if (m_doc.IsAudited())
        return;
    try {
        if (m_doc.IsVoided())
            throw Exception(QStringLiteral("单据已作废,不能审核！"));
        if (MessageService::question(QStringLiteral("是否确定要") + QStringLiteral("审核") + QStringLiteral("此单据？"),
                                     MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        m_doc.AuditBill();
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    // Reached after a failed audit too: the bill has no unsaved edits at this point, and the
    // redraw shows its marks as they now stand.
    m_state = 0;
    showBill();
}

void TfrmMaterialBill::VoidBill()
{
    if (m_doc.head.isEmpty() || m_doc.IsNew())
        return;
    try {
        // Runs ahead of the question, so a bill that may not be voided is refused before the user
        // is asked to confirm.
        m_doc.CheckVoid();
        if (MessageService::question(QStringLiteral("是否确定要作废此单据？"), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        m_doc.VoidBill();
        m_state = 0;
        showBill();
        MessageService::information(QStringLiteral("单据作废成功！"), MessageService::hintCaption(), this);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

void TfrmMaterialBill::RefreshSummary()
{
    // The summary is rebuilt by the id of a stored bill, which a new one does not have yet.
    if (m_doc.IsNew())
        return;
    TDMSysGui::ShowWaitForm();
    try {
        m_modules.material->RefreshDayMovementOfBill(m_doc.BillId(), true);
    } catch (const std::exception &e) {
        // The wait form is closed on both paths, and here before the warning, so it does not
        // linger behind or over the message.
        TDMSysGui::CloseWaitForm();
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return;
    }
    TDMSysGui::CloseWaitForm();
}

void TfrmMaterialBill::GotoFirst()
{
    if (askSave())
        loadBill(m_doc.FirstId());
}

void TfrmMaterialBill::GotoPrior()
{
    // A new bill has no place in the sequence, so the search starts from the largest int, above
    // the stored ids.
    if (askSave())
        loadBill(m_doc.PriorId(m_doc.IsNew() ? std::numeric_limits<int>::max() : m_doc.BillId()));
}

void TfrmMaterialBill::GotoNext()
{
    if (askSave())
        loadBill(m_doc.NextId(m_doc.BillId()));
}

void TfrmMaterialBill::GotoLast()
{
    if (askSave())
        loadBill(m_doc.LastId());
}

void TfrmMaterialBill::GotoCode()
{
    if (!askSave())
        return;
    // The base dialog asks for the code and the lambda looks up its id. Without a positive id the
    // present bill stays.
    const int id = goToCode([this](const QString &code) { return m_doc.IdOfCode(code); });
    if (id > 0)
        loadBill(id);
}

void TfrmMaterialBill::FindBill()
{
    if (!askSave())
        return;
    const int type = m_doc.BillType();
    const TypeLabels labels = labelsOf(type);
    // The titles depend on the bill type and are QStrings, so the field is made with an empty
    // title and labelled afterwards.
    auto field = [](const char *name, FieldType t, const QString &title, bool visible = true) {
        TQueryField f = StockForms::Field(name, t, "", visible);
        f.field.displayLabel = title;
        return f;
    };
    const QString owner = QString::fromUtf8(labels.owner);
    const QString employee = QString::fromUtf8(labels.employee);
    // The id is needed in the result but is of no use to the reader, so it is the one hidden
    // column.
    QList<TQueryField> fields{field("intID", FieldType::Integer, QString(), false),
                              field("vhrBillCode", FieldType::String, QStringLiteral("单据号")),
                              field("dtmBillDate", FieldType::DateTime, QStringLiteral("单据日期")),
                              field("vhrCustomOwnerCode", FieldType::String, QString::fromUtf8(labels.ownerCode)),
                              field("vhrCustomOwnerName", FieldType::String, owner),
                              field("vhrCustomEmployeeCode", FieldType::String, QString::fromUtf8(labels.employeeCode)),
                              field("vhrCustomEmployeeName", FieldType::String, employee),
                              field("vhrCreateMan", FieldType::String, QStringLiteral("制单人")),
                              field("vhrAuditMan", FieldType::String, QStringLiteral("审核人"))};
    bool startNew = false;
    // Limits the search to bills of this type; type 2 gives " (intBillType=2) ". Types 3 and 4
    // pass no such condition.
    const QString condition = type == 3 || type == 4 ? QString() : QStringLiteral(" (intBillType=%1) ").arg(type);
    const int chosen = chooseBill(m_modules.material->QuerySource(), TDM_Material::BillFindSql(), condition, fields, startNew);
    // A chosen bill comes first; startNew matters only when none was chosen.
    if (chosen > 0)
        loadBill(chosen);
    else if (startNew)
        NewBill();
}

void TfrmMaterialBill::PrintBill(bool preview)
{
    const QString name = m_doc.TemplateName();
    // Printing goes by template name and bill id, so it needs a stored bill and a type that has a
    // template.
    if (m_doc.IsNew() || name.isEmpty() || !m_modules.services)
        return;
    try {
        m_modules.services->PrintStockBill(name, m_doc.BillId(), preview, this);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

// Opens the product picker with the typed letter and puts the choice into the row. True means that
// the picker was shown, even if nothing was chosen; false means that quick picking is not
// available for this bill or is switched off.
bool TfrmMaterialBill::QuickPick(int row, const QString &letter)
{
    if (!m_modules.services || !m_doc.Editable() || m_doc.IsAudited() || m_doc.IsVoided() ||
        !m_modules.material->GetFlag(MaterialSettings::MaterialBillIntellisense))
        return false;
    const int productId = m_modules.services->QuickPickProduct(letter, this);
    // The row comes from the caller and is checked here, as fillProduct relies on a valid one.
    if (productId > 0 && row >= 0 && row < m_doc.lines.size())
        fillProduct(row, productId);
    return true;
}

// Handles keys for the header fields and for the editors of the code column. Returning true
// swallows the key; events not handled here go on to QDialog.
bool TfrmMaterialBill::eventFilter(QObject *watched, QEvent *event)
{
    // Enter walks the header: on to the next field while the date is a
    // date, from the employee into the lines.
    if (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                                              static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
        if (watched == cmbEmployee) {
            m_grid->setFocus();
            m_grid->setCurrentCell(0, colCode);
            return true;
        }
        if (watched == edtDate || watched == cmbOwner || watched == edtCustomer) {
            // While the date is not valid, Enter leads back to it from any of these fields.
            if (edtDate->dateTime().isValid())
                focusNextChild();
            else
                edtDate->setFocus();
            return true;
        }
    }
    // The billRow property is set only by the code column's delegate, so keys in other widgets do
    // not get past this test.
    if (event->type() == QEvent::KeyPress && watched->property("billRow").isValid() &&
        m_modules.material->GetFlag(MaterialSettings::MaterialBillIntellisense)) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Only a single character from a to z opens the picker. Digits, capitals and control keys
        // go on to the editor, so a code can still be typed by hand.
        if (text.size() == 1 && text.at(0) >= QLatin1Char('a') && text.at(0) <= QLatin1Char('z')) {
            // Read before the cell is left, because the editor that carries the property closes
            // with the move.
            const int row = watched->property("billRow").toInt();
            // Leaving the cell closes its editor before the picker opens;
            // what it held is not taken as a typed code.
            m_showing = true;
            m_grid->setCurrentCell(row, colName);
            m_showing = false;
            QuickPick(row, text);
            return true;
        }
    }
    // Up to here the remark and customer fields had Enter handled at most; WalkByArrows now gets
    // their events and returns true for those it used.
    if (watched == edtRemark || watched == edtCustomer)
        if (StockForms::WalkByArrows(watched, event, this))
            return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
