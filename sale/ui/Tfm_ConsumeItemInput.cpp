/*
 * Enters bill lines one after another by keyboard, mouse or scanner, editing the bound frame's
 * lines directly. Bind must come before Execute; an entry then starts in NewEntry, which adds a
 * line and keeps its ref, gets its item through takeItem, and ends in storePending or dropPending.
 * m_lineRef names the current line and m_inserting tells whether it still waits to be posted.
 * Field changes go through editLine, which undoes a refused one and redraws the fields. An event
 * filter on the child widgets turns keys into button clicks and Enter into a step to the next
 * field.
 */
#include "sale/ui/Tfm_ConsumeItemInput.h"

#include "core/gui/MessageService.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/IItemArrange.h"
#include "sale/SaleEntryLines.h"
#include "sale/SaleSettings.h"
#include "sale/ui/Tfm_SelectItemTool.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kNotChosen = QStringLiteral("未选择");
// Time without a further edit after which a scanned code counts as complete when no Enter ends it.
constexpr int kBarCodePauseMs = 200;
constexpr int kAutoAppendMs = 500;

QString inputFlag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

QString inputNumber(double v) { return QString::number(v, 'f', 2); }

} // namespace

Tfm_ConsumeItemInput::Tfm_ConsumeItemInput(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新增消费项目输入"));
    // The fields must exist before the event filter is installed below, since findChildren only
    // returns widgets already made; one created later would not pass its keys through the form.
    buildLayout();
    // Single shot, and start() on a running timer begins the wait anew, so a burst of characters
    // 20 ms apart leads to one submit, 200 ms after the last.
    m_barTimer.setSingleShot(true);
    m_barTimer.setInterval(kBarCodePauseMs);
    connect(&m_barTimer, &QTimer::timeout, this, &Tfm_ConsumeItemInput::submitBarCode);
    m_autoTimer.setSingleShot(true);
    m_autoTimer.setInterval(kAutoAppendMs);
    connect(&m_autoTimer, &QTimer::timeout, this, [this] { m_buttons[LoopAppend]->click(); });
    // The form sees every key first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

Tfm_ConsumeItemInput::~Tfm_ConsumeItemInput()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

// Creation order matters as well as grid position: Qt's default focus chain follows it, and Enter
// walks that chain from the item to its values, the employees and the buttons.
void Tfm_ConsumeItemInput::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_kindBar = new QWidget(this);
    auto *kinds = new QHBoxLayout(m_kindBar);
    kinds->setContentsMargins(0, 0, 0, 0);
    m_serviceKind = new QRadioButton(QStringLiteral("服务项目 F4"), m_kindBar);
    m_productKind = new QRadioButton(QStringLiteral("产品项目 F5"), m_kindBar);
    auto *kindGroup = new QButtonGroup(this);
    kindGroup->addButton(m_serviceKind, 1);
    kindGroup->addButton(m_productKind, 2);
    kinds->addWidget(m_serviceKind);
    kinds->addWidget(m_productKind);
    top->addWidget(m_kindBar);
    m_barLabel = new QLabel(QStringLiteral("条码："), this);
    m_barCode = new QLineEdit(this);
    m_barCode->setObjectName(QStringLiteral("edtBarCode"));
    top->addWidget(m_barLabel);
    top->addWidget(m_barCode, 1);
    layout->addLayout(top);

    auto *fields = new QGridLayout;
    m_serviceBox = new QComboBox(this);
    m_serviceBox->setObjectName(QStringLiteral("cbServiceItem"));
    m_productBox = new QComboBox(this);
    m_productBox->setObjectName(QStringLiteral("cbProductItem"));
    m_itemName = new QLineEdit(this);
    m_itemName->setReadOnly(true);
    for (QComboBox *box : {m_serviceBox, m_productBox}) {
        box->setMinimumWidth(260);
        // Not editable, so a typed letter can go to the picker rather than into the box.
        box->setEditable(false);
    }
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(m_serviceBox, 1);
    itemRow->addWidget(m_productBox, 1);
    itemRow->addWidget(m_itemName, 1);
    fields->addWidget(new QLabel(QStringLiteral("消费项目"), this), 0, 0);
    fields->addLayout(itemRow, 0, 1, 1, 3);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_amount = edit("edtAmount");
    m_unit = edit("edtUnit");
    m_price = edit("edtPrice");
    m_total = edit("edtTotal");
    m_discount = edit("edtDiscount");
    m_afterDiscount = edit("edtAfterDiscount");
    m_note = edit("edtNote");
    m_unit->setReadOnly(true);
    m_total->setReadOnly(true);
    fields->addWidget(new QLabel(QStringLiteral("数量"), this), 1, 0);
    fields->addWidget(m_amount, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("单位"), this), 1, 2);
    fields->addWidget(m_unit, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("单价"), this), 2, 0);
    fields->addWidget(m_price, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("项目总价"), this), 2, 2);
    fields->addWidget(m_total, 2, 3);
    fields->addWidget(new QLabel(QStringLiteral("折扣"), this), 3, 0);
    fields->addWidget(m_discount, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("折后金额"), this), 3, 2);
    fields->addWidget(m_afterDiscount, 3, 3);
    fields->addWidget(new QLabel(QStringLiteral("备注"), this), 4, 0);
    fields->addWidget(m_note, 4, 1, 1, 3);
    // Grid rows 0 to 4 are taken, so employee row r sits at 5 + r; object names count from 1, so r
    // = 0 is cbEmployee1 in grid row 5.
    for (int r = 0; r < EmployeeRows; ++r) {
        m_employeeLabels[r] = new QLabel(this);
        m_employeeBoxes[r] = new QComboBox(this);
        m_employeeBoxes[r]->setObjectName(QStringLiteral("cbEmployee%1").arg(r + 1));
        m_designated[r] = new QCheckBox(QStringLiteral("指定客"), this);
        m_designated[r]->setFocusPolicy(Qt::ClickFocus);
        fields->addWidget(m_employeeLabels[r], 5 + r, 0);
        fields->addWidget(m_employeeBoxes[r], 5 + r, 1, 1, 2);
        fields->addWidget(m_designated[r], 5 + r, 3);
    }
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("说明：按小键盘[+]号切换指定客状态"), this));

    auto *buttons = new QHBoxLayout;
    const QString captions[ButtonCount] = {QStringLiteral("循环增加"), QStringLiteral("确定 F2"), QStringLiteral("取消 Esc"),
                                           QStringLiteral("删前项 F3")};
    for (int i = 0; i < ButtonCount; ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setAutoDefault(false);
        buttons->addWidget(m_buttons[i]);
    }
    layout->addLayout(buttons);

    auto *options = new QGroupBox(QStringLiteral("录入特性设置"), this);
    auto *optionLayout = new QGridLayout(options);
    const auto box = [options](const QString &caption) {
        auto *b = new QCheckBox(caption, options);
        b->setFocusPolicy(Qt::ClickFocus);
        return b;
    };
    m_autoAppend = box(QStringLiteral("自动循环增加项目"));
    m_pinyinMode = new QRadioButton(QStringLiteral("拼音简码方式 F6"), options);
    m_barMode = new QRadioButton(QStringLiteral("扫描条码方式 F7"), options);
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_pinyinMode, 1);
    modes->addButton(m_barMode, 2);
    m_sameLastItem = box(QStringLiteral("循环增加的项目缺审与上一个项目相同(仅简码方式)"));
    m_enterTail = box(QStringLiteral("扫入的条码以回车作为结尾"));
    m_askAmount = box(QStringLiteral("项目数量"));
    m_askPrice = box(QStringLiteral("项目单价"));
    m_askDiscount = box(QStringLiteral("项目折扣"));
    m_askAfterDiscount = box(QStringLiteral("折后金额"));
    m_askNote = box(QStringLiteral("项目备注"));
    m_askEmployees = box(QStringLiteral("提成员工"));
    optionLayout->addWidget(m_autoAppend, 0, 0);
    optionLayout->addWidget(m_pinyinMode, 0, 1);
    optionLayout->addWidget(m_barMode, 0, 2);
    optionLayout->addWidget(m_sameLastItem, 1, 0, 1, 3);
    optionLayout->addWidget(m_enterTail, 2, 0, 1, 3);
    optionLayout->addWidget(new QLabel(QStringLiteral("每个项目都可能修改的内容"), options), 3, 0, 1, 3);
    // Three boxes to a row from grid row 4: the fifth, at = 4, lands in row 5, column 1.
    int at = 0;
    for (QCheckBox *b : {m_askAmount, m_askPrice, m_askDiscount, m_askAfterDiscount, m_askNote, m_askEmployees}) {
        optionLayout->addWidget(b, 4 + at / 3, at % 3);
        ++at;
    }
    layout->addWidget(options);

    auto *arrange = new QGroupBox(QStringLiteral("派工相关"), this);
    auto *arrangeLayout = new QVBoxLayout(arrange);
    m_autoArrange = box(QStringLiteral("增加服务项目之前自动进行派工"));
    m_arrangePrint = box(QStringLiteral("派工时打印派工单"));
    m_arrangePrior = box(QStringLiteral("当前项目派工后上一个项目结束派工"));
    for (QCheckBox *b : {m_autoArrange, m_arrangePrint, m_arrangePrior})
        arrangeLayout->addWidget(b);
    layout->addWidget(arrange);

    // Options: every click is saved, the bar-code one too, so the next run
    // starts as this one ends.
    for (QCheckBox *b : {m_autoAppend, m_sameLastItem, m_enterTail, m_askAmount, m_askPrice, m_askDiscount,
                         m_askAfterDiscount, m_askNote, m_askEmployees})
        connect(b, &QCheckBox::clicked, this, [this] {
            notifyOptions();
            applyInputMode();
        });
    for (QRadioButton *b : {m_pinyinMode, m_barMode})
        connect(b, &QRadioButton::clicked, this, [this] {
            notifyOptions();
            if (m_barMode->isChecked())
                m_barCode->clear();
            applyInputMode();
            (m_barMode->isChecked() ? static_cast<QWidget *>(m_barCode) : ItemBox(kind()))->setFocus();
        });
    for (QRadioButton *b : {m_serviceKind, m_productKind})
        connect(b, &QRadioButton::clicked, this, [this] {
            // The item belongs to the old kind, so it is taken off the line; the line itself stays
            // and can take an item of the new kind.
            if (CurrentLine() >= 0 && m_frame->Lines().LineAt(CurrentLine()).itemId != 0)
                editLine([](SaleEntryLines &lines, int line) { lines.SetLineItem(line, 0); });
            applyInputMode();
            loadEmployeeRows();
            ItemBox(kind())->setFocus();
        });
    for (const DispatchOption &d : dispatchOptions()) {
        QCheckBox *b = d.box;
        const QString option = QLatin1String(d.option);
        connect(b, &QCheckBox::clicked, this, [this, b, option] {
            IItemArrange *arrange = m_frame ? m_frame->Lines().ItemArrange() : nullptr;
            if (arrange)
                arrange->SetArrangeParam(option, inputFlag(b->isChecked()));
            applyInputMode();
        });
    }

    for (QComboBox *itemBox : {m_serviceBox, m_productBox})
        connect(itemBox, qOverload<int>(&QComboBox::activated), this, [this, itemBox](int index) {
            chooseItem(itemBox->itemData(index).toInt(), false);
            // A closed list moves on, unless the employees took the focus.
            if (itemBox->hasFocus())
                focusNextChild();
        });
    for (int r = 0; r < EmployeeRows; ++r) {
        connect(m_employeeBoxes[r], qOverload<int>(&QComboBox::activated), this, [this, r](int index) {
            const int employee = m_employeeBoxes[r]->itemData(index).toInt();
            editLine([this, r, employee](SaleEntryLines &lines, int line) { lines.SetSlotEmployee(line, m_rowSlots[r], employee); });
            // Reads the row back from the line, so a refused change shows the stored employee
            // again. It also refills m_rowSlots, which the handlers use to turn a row into a slot.
            loadEmployeeRows();
            focusNextChild();
        });
        connect(m_designated[r], &QCheckBox::clicked, this, [this, r](bool on) {
            editLine([this, r, on](SaleEntryLines &lines, int line) { lines.SetSlotAssigner(line, m_rowSlots[r], on); });
            loadEmployeeRows();
        });
    }
    // Shared commit for the four numeric fields, each with its own setter. isModified is true only
    // after typing, so merely passing through a field writes nothing: a price of 1.234 shown as
    // 1.23 stays 1.234.
    const auto numberEdit = [this](QLineEdit *e, void (SaleEntryLines::*setter)(int, double)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, setter] {
            if (m_filling || CurrentLine() < 0 || !e->isModified())
                return;
            // Cleared before the change, so an error box that takes the focus cannot send the same
            // text twice.
            e->setModified(false);
            bool ok = false;
            const double v = e->text().toDouble(&ok);
            if (ok)
                editLine([setter, v](SaleEntryLines &lines, int line) { (lines.*setter)(line, v); });
            // Runs for unreadable text too: "abc" is not stored, and the line's own value returns
            // to the field.
            showLineValues();
        });
    };
    numberEdit(m_amount, &SaleEntryLines::SetLineAmount);
    numberEdit(m_price, &SaleEntryLines::SetLinePrice);
    numberEdit(m_discount, &SaleEntryLines::SetLineDiscount);
    numberEdit(m_afterDiscount, &SaleEntryLines::SetLineAfterDiscountMoney);
    connect(m_note, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling && CurrentLine() >= 0 && m_note->isModified()) {
            m_note->setModified(false);
            const QString text = m_note->text();
            editLine([text](SaleEntryLines &lines, int line) { lines.SetLineNote(line, text); });
        }
    });
    connect(m_barCode, &QLineEdit::textEdited, this, [this] {
        if (!m_enterTail->isChecked())
            m_barTimer.start();
    });

    connect(m_buttons[LoopAppend], &QPushButton::clicked, this, [this] {
        // A press by hand must cancel the waiting automatic one, or it would click again on the
        // new entry.
        m_autoTimer.stop();
        // The dispatch goes first, while this line is still the current one. sendAutoArrange posts
        // the line itself, so storePending normally finds nothing left to post.
        if (m_autoArrange->isChecked())
            sendAutoArrange();
        storePending();
        NewEntry();
    });
    connect(m_buttons[Ok], &QPushButton::clicked, this, [this] {
        if (m_autoArrange->isChecked())
            sendAutoArrange();
        storePending();
        accept();
    });
    connect(m_buttons[Cancel], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttons[DeletePrevious], &QPushButton::clicked, this, [this] {
        // The unfinished entry goes first, so that the last line left is the previous item.
        dropPending();
        SaleEntryLines &lines = m_frame->Lines();
        if (!lines.Lines().empty())
            m_frame->RemoveLine(int(lines.Lines().size()) - 1);
        NewEntry();
    });
    // Accept and reject both end here. The timers are stopped so that neither fires after closing,
    // and a line still not posted is removed before the frame redraws.
    connect(this, &QDialog::finished, this, [this] {
        m_autoTimer.stop();
        m_barTimer.stop();
        dropPending();
        if (m_frame)
            m_frame->Refresh();
    });
}

// ---- binding and options ----------------------------------------------------------------------

void Tfm_ConsumeItemInput::Bind(Tfrm_SvrItemInput *frame)
{
    m_frame = frame;
    // Ref 0 stands for no current line; a line of the former frame must not be carried over.
    m_lineRef = 0;
    m_inserting = false;
    m_filling = true;
    const SaleEntryLines &lines = frame->Lines();
    // The two item lists are filled on the first Bind and kept; the employee lists are rebuilt at
    // each one.
    if (!m_listsFilled) {
        for (int k : {1, 2}) {
            QComboBox *box = ItemBox(k);
            box->clear();
            for (const SaleEntryLines::Item *item : lines.SaleItems(k))
                box->addItem(item->code + QLatin1Char('.') + item->name, item->id);
        }
        m_listsFilled = true;
    }
    for (QComboBox *box : m_employeeBoxes) {
        box->clear();
        // The first entry carries id 0, so choosing it passes 0 to SetSlotEmployee, and
        // loadEmployeeRows falls back to it for an employee who is not in the list.
        box->addItem(kNotChosen, 0);
        for (const SaleEntryLines::Employee &e : lines.Employees())
            box->addItem(e.code + QLatin1Char('.') + e.name, e.id);
        box->setCurrentIndex(0);
    }
    m_filling = false;
    m_bound = true;
}

void Tfm_ConsumeItemInput::Configure(TDM_Sale &sale)
{
    SetOptions(sale.GetItemInputOptions());
    // sale is captured by reference, so it must live as long as this dialog can report a change.
    OnOptionsChanged = [&sale](const Options &o) { sale.SaveItemInputOptions(o); };
    SetSpaceAsOk(sale.GetFlag(SaleSettings::SaleBillCardNONewPOS));
}

void Tfm_ConsumeItemInput::SetOptions(const Options &o)
{
    m_autoAppend->setChecked(o.autoAppendItem);
    m_askAmount->setChecked(o.amountAtTimeChange);
    m_askEmployees->setChecked(o.gainEmployeeAtTimeSet);
    // In an exclusive group the checked button cannot be unchecked directly. For mode 2 the first
    // call leaves a checked pinyin button as it is and the second moves the check; a mode other
    // than 1 or 2 keeps what was set.
    m_pinyinMode->setChecked(o.defaultInputMode == 1);
    m_barMode->setChecked(o.defaultInputMode == 2);
    m_sameLastItem->setChecked(o.newItemSameLastItem);
    m_askPrice->setChecked(o.priceAtTimeChange);
    m_askDiscount->setChecked(o.discountAtTimeChange);
    m_askAfterDiscount->setChecked(o.afterDiscountMoneyAtTimeChange);
    m_askNote->setChecked(o.noteAtTimeChange);
    m_enterTail->setChecked(o.barCodeEnterTail);
}

Tfm_ConsumeItemInput::Options Tfm_ConsumeItemInput::GetOptions() const
{
    Options o;
    o.autoAppendItem = m_autoAppend->isChecked();
    o.amountAtTimeChange = m_askAmount->isChecked();
    o.gainEmployeeAtTimeSet = m_askEmployees->isChecked();
    o.defaultInputMode = m_pinyinMode->isChecked() ? 1 : m_barMode->isChecked() ? 2 : 0;
    o.newItemSameLastItem = m_sameLastItem->isChecked();
    o.priceAtTimeChange = m_askPrice->isChecked();
    o.discountAtTimeChange = m_askDiscount->isChecked();
    o.afterDiscountMoneyAtTimeChange = m_askAfterDiscount->isChecked();
    o.noteAtTimeChange = m_askNote->isChecked();
    o.barCodeEnterTail = m_enterTail->isChecked();
    return o;
}

void Tfm_ConsumeItemInput::notifyOptions()
{
    if (!m_bound || !OnOptionsChanged)
        return;
    // An error in saving is shown and goes no further, so the click handler still applies the new
    // mode.
    try {
        OnOptionsChanged(GetOptions());
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

// Finds a box by its exact caption, so rewording a caption breaks such a lookup; no match gives
// null.
QCheckBox *Tfm_ConsumeItemInput::AskBox(const QString &caption) const
{
    for (QCheckBox *b : findChildren<QCheckBox *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Ties each dispatch box to its parameter name in one place: the click handlers write through this
// list and Execute reads through it.
std::array<Tfm_ConsumeItemInput::DispatchOption, 3> Tfm_ConsumeItemInput::dispatchOptions() const
{
    return {DispatchOption{m_autoArrange, "BeforeAppendItemDoArrange"}, DispatchOption{m_arrangePrint, "PrintArrangeBill"},
            DispatchOption{m_arrangePrior, "BeforeDoArrangePriorComplete"}};
}

// Anything but a checked product button counts as service, so the result is 1 even before either
// is checked.
int Tfm_ConsumeItemInput::kind() const
{
    return m_productKind->isChecked() ? 2 : 1;
}

// The index is looked up from the ref at every call, because adding or deleting lines can shift
// indexes. -1 also covers an unbound frame, so a result of 0 or more proves that m_frame is set.
int Tfm_ConsumeItemInput::CurrentLine() const
{
    return m_frame && m_lineRef != 0 ? m_frame->Lines().IndexOfLine(m_lineRef) : -1;
}

// ---- opening and lines -------------------------------------------------------------------------

int Tfm_ConsumeItemInput::Execute(int itemKind)
{
    if (!m_frame)
        return QDialog::Rejected;
    (itemKind == 2 ? m_productKind : m_serviceKind)->setChecked(true);
    IItemArrange *arrange = m_frame->Lines().ItemArrange();
    for (const DispatchOption &d : dispatchOptions())
        d.box->setChecked(arrange && ProfileSettings::ParseBoolText(arrange->GetArrangeParam(QLatin1String(d.option)), false));
    NewEntry();
    return exec();
}

void Tfm_ConsumeItemInput::NewEntry()
{
    // Posts the old line, or drops it if blank; after a drop there is no current line, so previous
    // becomes 0 and no item is repeated.
    storePending();
    SaleEntryLines &lines = m_frame->Lines();
    const int previous = CurrentLine() >= 0 ? lines.LineAt(CurrentLine()).itemId : 0;
    lines.SetItemKind(kind());
    const int line = lines.NewLine();
    m_lineRef = lines.LineAt(line).ref();
    m_inserting = true;
    // Only the item id is carried over: after a line with item 57, the new one starts by setting
    // item 57 through SetLineItem.
    if (m_sameLastItem->isChecked() && previous > 0)
        editLine([previous](SaleEntryLines &l, int index) { l.SetLineItem(index, previous); });
    m_barCode->clear();
    applyInputMode();
    loadEmployeeRows();
    showLineValues();
    (m_barMode->isChecked() ? static_cast<QWidget *>(m_barCode) : ItemBox(kind()))->setFocus();
}

// Settles the current line: one without an item is handed to dropPending, an inserted one is
// posted, and one already posted is left alone. After a failed post m_inserting stays set, so the
// line still counts as pending. After a post m_lineRef is kept, which lets NewEntry read the item
// afterwards.
void Tfm_ConsumeItemInput::storePending()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    SaleEntryLines &lines = m_frame->Lines();
    if (lines.LineAt(line).itemId == 0) {
        dropPending();
        return;
    }
    if (!m_inserting)
        return;
    try {
        lines.PostLine(line);
        m_inserting = false;
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

// Deletes the line only if this dialog is still inserting it and its id is 0; otherwise it just
// lets go of it. Either way there is no current line afterwards.
void Tfm_ConsumeItemInput::dropPending()
{
    const int line = CurrentLine();
    if (line >= 0 && m_inserting) {
        SaleEntryLines &lines = m_frame->Lines();
        if (lines.LineAt(line).id == 0)
            lines.DeleteLine(line);
    }
    m_inserting = false;
    m_lineRef = 0;
}

// Runs change on the current line and returns false if there is none or the change threw. A copy
// is taken first, so that a setter failing halfway can be undone by putting it back.
bool Tfm_ConsumeItemInput::editLine(const std::function<void(SaleEntryLines &, int)> &change)
{
    const int line = CurrentLine();
    if (line < 0)
        return false;
    SaleEntryLines &lines = m_frame->Lines();
    const SaleEntryLines::Line saved = lines.LineAt(line);
    try {
        change(lines, line);
    } catch (const Exception &e) {
        // Restored only when the same line still sits at this index, so the copy cannot overwrite
        // a neighbour.
        if (lines.IndexOfLine(saved.ref()) == line)
            lines.RestoreLine(line, saved);
        MessageService::error(e.message(), QString(), this);
        showLineValues();
        return false;
    }
    showLineValues();
    return true;
}

bool Tfm_ConsumeItemInput::takeItem(int itemId)
{
    if (!editLine([itemId](SaleEntryLines &lines, int line) { lines.SetLineItem(line, itemId); }))
        return false;
    // The frame follows the item's kind and reloads its rows.
    const SaleEntryLines::Item *item = m_frame->Lines().FindItem(itemId);
    // dataType counts from 0 and kinds from 1, so dataType 1 means kind 2; the frame is switched
    // only when it is on another kind.
    if (item && item->dataType + 1 != m_frame->Lines().ItemKind())
        m_frame->SetItemType(item->dataType + 1);
    ItemChosen();
    return true;
}

// An id of 0 or less changes nothing. The focus moves on here only for the letter picker; for a
// choice from the list, the item box's own handler moves it.
void Tfm_ConsumeItemInput::chooseItem(int itemId, bool fromLetters)
{
    if (itemId > 0 && takeItem(itemId) && fromLetters)
        focusNextChild();
}

// If employees are the only thing asked for, the focus jumps straight to the first employee box;
// with any other field asked for, the normal walk is kept.
void Tfm_ConsumeItemInput::ItemChosen()
{
    if (!isVisible())
        return;
    loadEmployeeRows();
    const bool onlyEmployees = m_askEmployees->isChecked() && !m_askAmount->isChecked() && !m_askPrice->isChecked()
                               && !m_askDiscount->isChecked() && !m_askAfterDiscount->isChecked()
                               && !m_askNote->isChecked();
    if (onlyEmployees && m_employeeBoxes[0]->isVisible())
        m_employeeBoxes[0]->setFocus();
}

// False when hidden, without a line or without a known item. An item with dataType 0 is kind 1, so
// asking with 2 gives true.
bool Tfm_ConsumeItemInput::IsOtherKind(int itemKind) const
{
    const int line = CurrentLine();
    if (!isVisible() || line < 0)
        return false;
    const SaleEntryLines::Item *item = m_frame->Lines().FindItem(m_frame->Lines().LineAt(line).itemId);
    return item && item->dataType + 1 != itemKind;
}

void Tfm_ConsumeItemInput::showLineValues()
{
    // m_filling makes the editingFinished handlers ignore what happens while the fields are
    // rewritten; setText also resets each field's modified mark.
    m_filling = true;
    const int line = CurrentLine();
    const SaleEntryLines::Line *l = line >= 0 ? &m_frame->Lines().LineAt(line) : nullptr;
    const bool has = l && l->itemId != 0;
    m_amount->setText(has ? QString::number(l->amount) : QString());
    m_price->setText(has ? inputNumber(l->price) : QString());
    m_discount->setText(has ? QString::number(l->discount) : QString());
    m_afterDiscount->setText(has ? inputNumber(l->discountTotal) : QString());
    m_total->setText(has ? inputNumber(l->total) : QString());
    m_unit->setText(has ? l->unitName : QString());
    m_note->setText(l ? l->note : QString());
    m_itemName->setText(has ? l->itemName : QString());
    for (int k : {1, 2}) {
        QComboBox *box = ItemBox(k);
        // findData gives -1 for an item the list does not hold, which leaves that box blank, so
        // both boxes can be set without asking for the kind.
        box->setCurrentIndex(has ? box->findData(l->itemId) : -1);
    }
    m_filling = false;
}

void Tfm_ConsumeItemInput::applyInputMode()
{
    const bool bar = m_barMode->isChecked();
    m_serviceBox->setVisible(!bar && kind() == 1);
    m_productBox->setVisible(!bar && kind() == 2);
    m_itemName->setVisible(bar);
    m_kindBar->setVisible(!bar);
    m_barLabel->setVisible(bar);
    m_barCode->setVisible(bar);
    // StrongFocus makes a field a stop for Enter and Tab; ClickFocus leaves it to the mouse. With
    // just the amount asked for, Enter goes from the item to the amount and then on to the
    // buttons.
    const auto stop = [](QWidget *w, bool asked) { w->setFocusPolicy(asked ? Qt::StrongFocus : Qt::ClickFocus); };
    stop(m_amount, m_askAmount->isChecked());
    stop(m_price, m_askPrice->isChecked() && m_priceEditable);
    stop(m_discount, m_askDiscount->isChecked());
    stop(m_afterDiscount, m_askAfterDiscount->isChecked());
    stop(m_note, m_askNote->isChecked());
    for (QComboBox *box : m_employeeBoxes)
        stop(box, m_askEmployees->isChecked());
    for (QLineEdit *e : {m_total, m_unit, m_itemName})
        e->setFocusPolicy(Qt::NoFocus);
    m_price->setReadOnly(!m_priceEditable);
    m_price->setStyleSheet(m_priceEditable ? QString() : QStringLiteral("background: #ffffe1;"));
    m_askPrice->setEnabled(m_priceEditable);
    m_autoArrange->setEnabled(m_dispatchEnabled);
    m_arrangePrior->setEnabled(m_dispatchEnabled);
    // Printing also needs automatic dispatch to be ticked, which is why a click on a dispatch box
    // runs this method again.
    m_arrangePrint->setEnabled(m_dispatchEnabled && m_autoArrange->isChecked());
}

void Tfm_ConsumeItemInput::loadEmployeeRows()
{
    m_filling = true;
    const int line = CurrentLine();
    std::vector<SaleEntryLines::Slot> lineSlots;
    if (line >= 0 && m_frame->Lines().LineAt(line).itemId != 0)
        lineSlots = m_frame->Lines().LineSlots(line);
    for (int r = 0; r < EmployeeRows; ++r) {
        // With two slots, rows 0 and 1 are shown and the others hidden; slots beyond EmployeeRows
        // get no row.
        const bool shown = r < int(lineSlots.size());
        m_employeeLabels[r]->setVisible(shown);
        m_employeeBoxes[r]->setVisible(shown);
        m_designated[r]->setVisible(shown);
        if (!shown)
            continue;
        const SaleEntryLines::Slot &s = lineSlots[std::size_t(r)];
        m_rowSlots[r] = r;
        m_employeeLabels[r]->setText(s.operation.name);
        const int at = m_employeeBoxes[r]->findData(s.employeeId);
        m_employeeBoxes[r]->setCurrentIndex(at >= 0 ? at : 0);
        m_designated[r]->setChecked(s.assigner);
    }
    m_filling = false;
}

void Tfm_ConsumeItemInput::submitBarCode()
{
    m_barTimer.stop();
    const QString code = m_barCode->text().trimmed();
    // An empty code matches nothing; if two items share a code, the later one in the list is
    // taken.
    int found = 0;
    if (!code.isEmpty())
        for (const SaleEntryLines::Item &item : m_frame->Lines().Items())
            if (!item.barCode.isEmpty() && item.barCode == code)
                found = item.id;
    if (found == 0) {
        // Nothing scanned matches: the line starts again.
        dropPending();
        NewEntry();
        return;
    }
    if (!takeItem(found))
        return;
    if (m_askEmployees->isChecked() && !m_askAmount->isChecked() && m_employeeBoxes[0]->isVisible())
        m_employeeBoxes[0]->setFocus();
    else
        focusNextChild();
}

void Tfm_ConsumeItemInput::sendAutoArrange()
{
    if (!OnCommand)
        return;
    const int line = CurrentLine();
    if (line < 0 || m_frame->Lines().LineAt(line).itemId == 0)
        return;
    storePending();
    QString command = QStringLiteral("Command=ItemArrange");
    Tvx_StrTools::SetParamValue(command, QStringLiteral("Print"), inputFlag(m_arrangePrint->isChecked()));
    Tvx_StrTools::SetParamValue(command, QStringLiteral("PriorComplete"), inputFlag(m_arrangePrior->isChecked()));
    Tvx_StrTools::SetParamValue(command, QStringLiteral("Auto"), inputFlag(true));
    Tvx_StrTools::SetParamValue(command, QStringLiteral("ReArrangeClearDetails"), inputFlag(false));
    // The ref is kept and put back because the command runs code outside this dialog; the caller
    // then goes on with the same line, also after an error.
    const int ref = m_lineRef;
    try {
        // The command text does not name a line, so the frame must be put on this one first.
        m_frame->FocusLine(CurrentLine());
        OnCommand(command);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
    m_lineRef = ref;
}

// ---- keys ----------------------------------------------------------------------------------------

bool Tfm_ConsumeItemInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // With automatic appending on, walking to the end of the fields is enough: the focus
        // reaches this button and the timer clicks it 500 ms later.
        if (watched == m_buttons[LoopAppend] && m_autoAppend->isChecked())
            m_autoTimer.start();
        for (QComboBox *box : m_employeeBoxes) {
            // Naming an employee works on a stored line.
            if (watched == box && m_inserting && CurrentLine() >= 0 && m_frame->Lines().LineAt(CurrentLine()).itemId != 0) {
                try {
                    // A successful post ends the insertion, so later storePending calls leave the
                    // line alone; a failure keeps it pending.
                    m_frame->Lines().PostLine(CurrentLine());
                    m_inserting = false;
                } catch (const Exception &e) {
                    MessageService::error(e.message(), QString(), this);
                }
            }
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        m_buttons[Cancel]->click();
        return true;
    case Qt::Key_F2:
        m_buttons[Ok]->click();
        return true;
    case Qt::Key_F3:
        m_buttons[DeletePrevious]->click();
        return true;
    case Qt::Key_F4:
    case Qt::Key_F5: {
        QRadioButton *b = key->key() == Qt::Key_F4 ? m_serviceKind : m_productKind;
        // In bar-code mode the kind buttons are hidden; the key is then swallowed without effect.
        if (b->isVisible())
            b->click();
        return true;
    }
    case Qt::Key_F6:
        m_pinyinMode->click();
        return true;
    case Qt::Key_F7:
        m_barMode->click();
        return true;
    case Qt::Key_Minus:
        if (keypad) {
            m_buttons[Ok]->click();
            return true;
        }
        break;
    case Qt::Key_Space:
        if (m_spaceAsOk) {
            m_buttons[Ok]->click();
            return true;
        }
        break;
    case Qt::Key_Plus:
        if (keypad) {
            // Toggles the designated box beside the employee box that got the key; elsewhere the
            // key is swallowed, so no + is typed.
            for (int r = 0; r < EmployeeRows; ++r)
                if (watched == m_employeeBoxes[r] && m_designated[r]->isVisible())
                    m_designated[r]->click();
            return true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the bar-code field is consumed either way; it submits only when codes are set
        // to end with it, otherwise the pause timer does.
        if (watched == m_barCode) {
            if (m_enterTail->isChecked())
                submitBarCode();
            return true;
        }
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            button->click();
            return true;
        }
        // Leaving an edit field emits editingFinished, which stores what was typed.
        focusNextChild();
        return true;
    default:
        break;
    }
    const QString text = key->text();
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    // Only an item box opens the picker; in other fields letters are typed as usual, and without a
    // picker the box handles them itself.
    if (letter && (watched == m_serviceBox || watched == m_productBox) && m_picker) {
        const int itemId = m_picker->Execute(c.toLower(), kind(), false);
        chooseItem(itemId, true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
