/*
 * Shows the cashier bills of one business day for auditing and lets the user correct a bill's
 * header, its lines' serving employees and their notes. Data runs one way: LoadDay reads the day
 * into m_day, ApplyFilter picks the bills, ShowBill the lines and payments of one bill, ShowLine
 * the persons and note of one line, and updateControls sets what may be touched. The grids hold
 * row indices into m_day, so replacing m_day must be followed by ApplyFilter. Edits are stored
 * through m_sheet and then read back by loading the day again. m_filling keeps the signals of
 * programmatic changes from being taken for the user's.
 */
#include "Tfm_BillTrialSheet.h"

#include "SheetQuestions.h"
#include "core/gui/MessageService.h"
#include "core/widgets/SheetGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Column positions of the serving-employee grid. The titles set in the constructor follow the same
// order, and cCount, here 11, is the number of columns.
enum GainColumn { cOperate, cEmployee, cSpecify, cGainRate, cGainValue, cCostRate, cCostValue, cBeforeCost, cGainMoney,
                  cTurnoverRate, cTurnoverValue, cCount };

QString sexText(const QVariant &v) { return v.toInt() == 2 ? QStringLiteral("男客") : v.toInt() == 1 ? QStringLiteral("女客") : QString(); }
// Any non-zero value is ticked; zero and null stay blank.
QString flagText(const QVariant &v) { return v.toInt() ? QStringLiteral("√") : QString(); }
// Keeps null apart from zero: null shows blank, 0 shows "0". Up to ten significant digits are
// shown without trailing zeros, so 12.50 becomes "12.5".
QString numberText(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 10); }

// A flat button that looks like a link; being a real button, it can be disabled and then turns
// gray.
QPushButton *link(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: navy; border: none; text-align: left; }"
                                    "QPushButton:hover:enabled { color: blue; text-decoration: underline; }"
                                    "QPushButton:disabled { color: gray; }"));
    return b;
}


} // namespace

// Builds the widgets, fills the filter choices, then connects the signals and loads the day last.
// Because the connections come after the choices are filled, setting the initial date and filters
// starts no load of its own.
Tfm_BillTrialSheet::Tfm_BillTrialSheet(BillTrialSheet &sheet, bool readOnly, int auditorId, const QDate &businessDate,
                                       QWidget *parent)
    : QDialog(parent), m_sheet(sheet), m_readOnly(readOnly), m_auditor(auditorId)
{
    setObjectName(QStringLiteral("fmBillTrialSheet"));
    setWindowTitle(QStringLiteral("收银帐单审核"));
    auto *menu = new QMenuBar(this);
    QMenu *special = menu->addMenu(QStringLiteral("特殊操作"));
    const char *commands[5] = {"重新计算当前营业日的员工项目业绩和项目提成", "重新刷新本营业日员工项目业绩数据",
                               "重新刷新本营业日员工综合业绩数据", "重新刷新本营业日项目销售汇总数据",
                               "重新刷新本营业日会员卡操作汇总数据"};
    // The position i is what SpecialOperation receives, so the commands must keep the order of its
    // questions, its messages and its switch. The separator sets the recalculation apart from the
    // four refreshes.
    for (int i = 0; i < 5; ++i) {
        Special[i] = special->addAction(QString::fromUtf8(commands[i]));
        connect(Special[i], &QAction::triggered, this, [this, i] { SpecialOperation(i); });
        if (i == 0)
            special->addSeparator();
    }

    // The filter bar.
    ComboBox_Date = new QComboBox(this);
    ComboBox_Date->addItems(m_sheet.BusinessDays());
    const int today = ComboBox_Date->findText(businessDate.toString(QStringLiteral("yyyy-MM-dd")));
    // Opens on the business date when it is among the listed days, otherwise on the first day of
    // the list.
    ComboBox_Date->setCurrentIndex(today >= 0 ? today : 0);
    ComboBox_Banker = new QComboBox(this);
    // The item data carries the cashier's number into the filter; 0 stands for all cashiers.
    ComboBox_Banker->addItem(QStringLiteral("0000:全部"), 0);
    for (const auto &c : m_sheet.Cashiers())
        ComboBox_Banker->addItem(c.second, c.first);
    ComboBox_Trial = new QComboBox(this);
    // ApplyFilter passes the chosen position, not the text, so the order of the choices is part of
    // the filter's meaning: 0 all, 1 audited, 2 not audited. The range and sort boxes work the
    // same way.
    ComboBox_Trial->addItems({QStringLiteral("全部"), QStringLiteral("已审核"), QStringLiteral("未审核")});
    Edit_ExtraCode = new QLineEdit(this);
    Edit_ExtraCode->setMaximumWidth(90);
    ComboBox_Range = new QComboBox(this);
    ComboBox_Range->addItems({QStringLiteral("全部"), QStringLiteral("非划卡"), QStringLiteral("划卡")});
    ComboBox_Sort = new QComboBox(this);
    ComboBox_Sort->addItems({QStringLiteral("帐单号"), QStringLiteral("附加号")});
    CheckBox_Union = new QCheckBox(QStringLiteral("合单帐单始终排在一起主单在最前面"), this);
    auto *filters = new QHBoxLayout;
    auto addField = [&](const QString &label, QWidget *w) {
        filters->addWidget(new QLabel(label, this));
        filters->addWidget(w);
    };
    addField(QStringLiteral("营业日期"), ComboBox_Date);
    addField(QStringLiteral("收银员"), ComboBox_Banker);
    addField(QStringLiteral("审核状态"), ComboBox_Trial);
    addField(QStringLiteral("寻找附加号"), Edit_ExtraCode);
    addField(QStringLiteral("帐单范围"), ComboBox_Range);
    filters->addStretch(1);

    GridBills = new SheetGrid(this);
    GridBills->setObjectName(QStringLiteral("DBGridEh_Bill"));
    // The formatters cut dates and times out of the stored text by position: "2024-05-06 14:30:00"
    // gives "2024-05-06" from its first 10 characters and "14:30" from the 5 that start at
    // position 11.
    GridBills->SetColumns({{QStringLiteral("vhrBillCode"), QStringLiteral("帐单号"), {}, {}},
                           {QStringLiteral("vhrAddCode"), QStringLiteral("附加号"), {}, {}},
                           {QStringLiteral("dtmFillDate"), QStringLiteral("营业日期"), [](const QVariant &v) { return v.toString().left(10); }, {}},
                           {QStringLiteral("dtmCreateTime"), QStringLiteral("开单时间"), [](const QVariant &v) { return v.toString().mid(11, 5); }, {}},
                           {QStringLiteral("dtmAccountTime"), QStringLiteral("结帐时间"), [](const QVariant &v) { return v.toString().mid(11, 5); }, {}},
                           {QStringLiteral("intBuyerType"), QStringLiteral("顾客类型"),
                            [](const QVariant &v) { return v.toInt() == 3 ? QStringLiteral("会员卡") : v.toInt() == 2 ? QStringLiteral("熟客") : QStringLiteral("散客"); }, {}},
                           {QStringLiteral("intBuyerSex"), QStringLiteral("性别"), sexText, {}},
                           {QStringLiteral("vhrBuyerCardCode"), QStringLiteral("卡号"), {}, {}},
                           {QStringLiteral("vhrBuyerName_Ref"), QStringLiteral("会员"), {}, {}},
                           {QStringLiteral("decSaleTotal"), QStringLiteral("消费合计"), SheetGrid::Money, {}},
                           {QStringLiteral("decDiscountTotal"), QStringLiteral("折后合计"), SheetGrid::Money, {}},
                           {QStringLiteral("decAccountReceivable"), QStringLiteral("应收"), SheetGrid::Money, {}},
                           {QStringLiteral("decGainMoneyRote2"), QStringLiteral("提成系数"), numberText, {}},
                           {QStringLiteral("vhrBanker"), QStringLiteral("收银员"), {}, {}},
                           {QStringLiteral("vhrFillBill"), QStringLiteral("开单人"), {}, {}},
                           {QStringLiteral("vhrTrialer"), QStringLiteral("审核人"), {}, {}},
                           {QStringLiteral("bitUnionBill"), QStringLiteral("合单"), flagText, {}}});
    auto *sortBar = new QHBoxLayout;
    sortBar->addWidget(new QLabel(QStringLiteral("排序方式"), this));
    sortBar->addWidget(ComboBox_Sort);
    sortBar->addWidget(CheckBox_Union);
    sortBar->addStretch(1);

    // The header of the current bill.
    auto *header = new QGroupBox(this);
    Label_BillCode = new QLabel(header);
    Edit_AddCode = new QLineEdit(header);
    Edit_AddCode->setMaximumWidth(100);
    ComboBox_Sex = new QComboBox(header);
    // The item data is the stored value, 1 or 2, and differs from the item's position, 0 or 1;
    // SaveHeaderClick stores the data.
    ComboBox_Sex->addItem(QStringLiteral("女客"), 1);
    ComboBox_Sex->addItem(QStringLiteral("男客"), 2);
    Btn_Bill_Edit = new QPushButton(QStringLiteral("修改帐单"), header);
    Btn_Bill_Save = new QPushButton(QStringLiteral("保存修改"), header);
    CheckBox_BillTrail = new QCheckBox(QStringLiteral("本帐单已通过审核"), header);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(new QLabel(QStringLiteral("帐单号"), header));
    headerLayout->addWidget(Label_BillCode);
    headerLayout->addWidget(new QLabel(QStringLiteral("附加号"), header));
    headerLayout->addWidget(Edit_AddCode);
    headerLayout->addWidget(new QLabel(QStringLiteral("顾客性别"), header));
    headerLayout->addWidget(ComboBox_Sex);
    headerLayout->addWidget(Btn_Bill_Edit);
    headerLayout->addWidget(Btn_Bill_Save);
    headerLayout->addStretch(1);
    headerLayout->addWidget(CheckBox_BillTrail);

    // The lines page: lines, their serving employees and their note.
    Pages = new QTabWidget(this);
    auto *linesPage = new QWidget(Pages);
    GridLines = new SheetGrid(linesPage);
    GridLines->setObjectName(QStringLiteral("DBGridEh_BillEntry"));
    // The commission base is not a field of the line: its column has a function that asks m_sheet
    // for the base of each row.
    GridLines->SetColumns({{QStringLiteral("vhrItem"), QStringLiteral("消费项目"), {}, {}},
                           {QStringLiteral("decAmount"), QStringLiteral("数量"), numberText, {}},
                           {QStringLiteral("decTotal"), QStringLiteral("金额"), SheetGrid::Money, {}},
                           {QStringLiteral("decDiscountTotal"), QStringLiteral("折后金额"), SheetGrid::Money, {}},
                           {QStringLiteral("decTogeterGainRate"), QStringLiteral("项目提成|%"), numberText, {}},
                           {QStringLiteral("decGainBaseMoney"), QStringLiteral("项目提成|基数"), SheetGrid::Money, {}, false,
                            [this](const SheetRows &rows, std::size_t row) { return QVariant(m_sheet.GainBase(rows, row)); }},
                           {QStringLiteral("vhrEmployeeName"), QStringLiteral("服务员工"), {}, {}},
                           {QStringLiteral("intUnionBill"), QStringLiteral("合单"), flagText, {}}});
    auto *lineTabs = new QTabWidget(linesPage);
    auto *gainPage = new QWidget(lineTabs);
    GridGain = new QTableWidget(gainPage);
    GridGain->setObjectName(QStringLiteral("DBGridEh_Gain"));
    GridGain->setColumnCount(cCount);
    {
        // Banded titles, one band a line.
        QStringList titles = {QStringLiteral("项目操作"), QStringLiteral("员工"), QStringLiteral("指定客"),
                              QStringLiteral("项目提成|提成比率|%"), QStringLiteral("项目提成|提成比率|固定"),
                              QStringLiteral("项目提成|成本比率|%"), QStringLiteral("项目提成|成本比率|固定"),
                              QStringLiteral("项目提成|成本前"), QStringLiteral("项目提成|提成额"), QStringLiteral("员工业绩|%"),
                              QStringLiteral("员工业绩|金额")};
        // The header takes line breaks, so "项目提成|提成比率|%" becomes a title of three lines.
        for (QString &t : titles)
            t.replace(QLatin1Char('|'), QLatin1Char('\n'));
        GridGain->setHorizontalHeaderLabels(titles);
    }
    GridGain->verticalHeader()->setVisible(false);
    GridGain->verticalHeader()->setDefaultSectionSize(24);
    GridGain->horizontalHeader()->setDefaultSectionSize(62);
    GridGain->setColumnWidth(cOperate, 78);
    GridGain->setColumnWidth(cEmployee, 104);
    GridGain->setColumnWidth(cSpecify, 48);
    GridGain->setColumnWidth(cBeforeCost, 48);
    Label_RecalcGainMoney = link(QStringLiteral("刷新项目提成额并保存"), gainPage);
    Label_ResumeGainStatus = link(QStringLiteral("恢复改动前状态"), gainPage);
    auto *gainLayout = new QVBoxLayout(gainPage);
    gainLayout->addWidget(new QLabel(QStringLiteral("当前项目员工提成、业绩设置"), gainPage));
    gainLayout->addWidget(GridGain, 1);
    auto *links = new QHBoxLayout;
    links->addWidget(Label_RecalcGainMoney);
    links->addWidget(Label_ResumeGainStatus);
    links->addStretch(1);
    gainLayout->addLayout(links);
    auto *notePage = new QWidget(lineTabs);
    Memo_Note = new QPlainTextEdit(notePage);
    Btn_NoteSave = link(QStringLiteral("保存修改"), notePage);
    Btn_NoteCancel = link(QStringLiteral("取消修改"), notePage);
    auto *noteLayout = new QVBoxLayout(notePage);
    noteLayout->addWidget(new QLabel(QStringLiteral("当前项目备注"), notePage));
    noteLayout->addWidget(Memo_Note, 1);
    auto *noteLinks = new QHBoxLayout;
    noteLinks->addWidget(Btn_NoteSave);
    noteLinks->addWidget(Btn_NoteCancel);
    noteLinks->addStretch(1);
    noteLayout->addLayout(noteLinks);
    lineTabs->addTab(gainPage, QStringLiteral("提成业绩"));
    lineTabs->addTab(notePage, QStringLiteral("项目备注"));
    auto *linesLayout = new QHBoxLayout(linesPage);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->addWidget(GridLines, 2);
    linesLayout->addWidget(lineTabs, 3);
    Pages->addTab(linesPage, QStringLiteral("消费项目"));
    GridPays = new SheetGrid(Pages);
    GridPays->setObjectName(QStringLiteral("DBGridEh_PayDetails"));
    GridPays->SetColumns({{QStringLiteral("intPayMode"), QStringLiteral("结算方式"),
                           [](const QVariant &v) {
                               // A pay mode without an entry here is shown as its raw value: 9
                               // appears as "9".
                               static const QMap<int, QString> names = {
                                   {1, QStringLiteral("现金")}, {2, QStringLiteral("会员卡")}, {3, QStringLiteral("积分")},
                                   {4, QStringLiteral("次卡")}, {5, QStringLiteral("优惠券")}, {6, QStringLiteral("银行卡")},
                                   {7, QStringLiteral("计次结算")}, {8, QStringLiteral("免单")}, {10, QStringLiteral("会员挂账")},
                                   {11, QStringLiteral("赠送金额")}};
                               return names.value(v.toInt(), v.toString());
                           },
                           {}},
                          {QStringLiteral("decPayMoney"), QStringLiteral("金额"), SheetGrid::Money, {}},
                          {QStringLiteral("vhrCardNo"), QStringLiteral("卡号"), {}, {}},
                          {QStringLiteral("decAccountSurplus"), QStringLiteral("余额"), SheetGrid::Money, {}},
                          {QStringLiteral("decAddCent"), QStringLiteral("积分"), numberText, {}}});
    auto *paysPage = new QWidget(Pages);
    GridTimes = new SheetGrid(paysPage);
    GridTimes->setObjectName(QStringLiteral("DBGridEh_PayItemTime"));
    GridTimes->SetColumns({{QStringLiteral("intSaleEntryID"), QStringLiteral("消费项目"),
                            [this](const QVariant &v) {
                                // The detail holds only the number of the bill line, so the item's
                                // name is searched in the lines of the loaded day; an unknown
                                // number gives an empty cell.
                                for (std::size_t i = 0; i < m_day.lines.rows.size(); ++i)
                                    if (m_day.lines.value(i, QStringLiteral("intID")) == v)
                                        return m_day.lines.value(i, QStringLiteral("vhrItem")).toString();
                                return QString();
                            },
                            {}},
                           {QStringLiteral("decTime"), QStringLiteral("次数"), numberText, {}},
                           {QStringLiteral("decPayMoney"), QStringLiteral("金额"), SheetGrid::Money, {}}});
    auto *paysLayout = new QHBoxLayout(paysPage);
    paysLayout->setContentsMargins(0, 0, 0, 0);
    paysLayout->addWidget(GridPays, 3);
    auto *timesBox = new QVBoxLayout;
    timesBox->addWidget(new QLabel(QStringLiteral("当前计次结算明细"), paysPage));
    timesBox->addWidget(GridTimes, 1);
    paysLayout->addLayout(timesBox, 2);
    GridPays->setParent(paysPage);
    Pages->addTab(paysPage, QStringLiteral("付款明细"));
    // Follows the current payment: its intID is matched against intPayDetailID of the day's
    // counted-settlement details. SourceRow turns the grid row into a row of m_day.payments first.
    // With no current payment the index list stays empty.
    connect(GridPays, &SheetGrid::currentCellChanged, this, [this](int row) {
        std::vector<std::size_t> times;
        if (row >= 0 && row < GridPays->DataRowCount()) {
            const QVariant pay = m_day.payments.value(GridPays->SourceRow(row), QStringLiteral("intID"));
            for (std::size_t i = 0; i < m_day.timeDetails.rows.size(); ++i)
                if (m_day.timeDetails.value(i, QStringLiteral("intPayDetailID")) == pay)
                    times.push_back(i);
        }
        GridTimes->FillRows(m_day.timeDetails, false, times);
    });

    StatusBar = new QLabel(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QWidget(split);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(GridBills, 1);
    topLayout->addLayout(sortBar);
    auto *bottom = new QWidget(split);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(header);
    bottomLayout->addWidget(Pages, 1);
    split->addWidget(top);
    split->addWidget(bottom);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(StatusBar);
    resize(1000, 700);

    // Read once for the window's lifetime and before the first LoadDay, since fillPersons builds
    // the employee boxes from this list.
    m_employees = m_sheet.Employees();
    // An extra code typed for one day is dropped when another is chosen. Clearing a non-empty box
    // already runs ApplyFilter on the old day; LoadDay then replaces the data and filters again.
    connect(ComboBox_Date, &QComboBox::currentIndexChanged, this, [this] {
        Edit_ExtraCode->clear();
        LoadDay();
    });
    for (QComboBox *c : {ComboBox_Banker, ComboBox_Trial, ComboBox_Range, ComboBox_Sort})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(CheckBox_Union, &QCheckBox::toggled, this, [this] { ApplyFilter(); });
    connect(Edit_ExtraCode, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    // Filling the grid and placing its current cell also raise this signal. ApplyFilter calls
    // ShowBill itself once the grid is complete, so the signal is ignored until then.
    connect(GridBills, &SheetGrid::currentCellChanged, this, [this](int row) {
        if (!m_filling)
            ShowBill(row);
    });
    connect(GridLines, &SheetGrid::currentCellChanged, this, [this](int row) {
        if (!m_filling)
            ShowLine(row);
    });
    // cellChanged is raised for items set by fillPersons as well; personEdited leaves those out by
    // looking at m_filling.
    connect(GridGain, &QTableWidget::cellChanged, this, [this](int row, int column) { personEdited(row, column); });
    connect(Label_RecalcGainMoney, &QPushButton::clicked, this, [this] { RecalcGainMoneyClick(); });
    connect(Label_ResumeGainStatus, &QPushButton::clicked, this, [this] { ResumeGainStatusClick(); });
    // Uses clicked and not toggled: ShowBill sets the box for each bill shown, and that must not
    // store an audit.
    connect(CheckBox_BillTrail, &QCheckBox::clicked, this, [this](bool on) { AuditToggled(on); });
    connect(Btn_Bill_Edit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(Btn_Bill_Save, &QPushButton::clicked, this, [this] { SaveHeaderClick(); });
    connect(Memo_Note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling) {
            m_noteChanged = true;
            updateControls();
        }
    });
    connect(Btn_NoteSave, &QPushButton::clicked, this, [this] { SaveNoteClick(); });
    connect(Btn_NoteCancel, &QPushButton::clicked, this, [this] { ShowLine(GridLines->currentRow()); });
    // Needs every widget and the employee list in place, because it runs the whole chain down to
    // updateControls.
    LoadDay();
}

// Modal: returns once the window is closed. The window keeps a reference to the sheet, which
// therefore has to live through the call.
void Tfm_BillTrialSheet::Execute(BillTrialSheet &sheet, bool readOnly, int auditorId, const QDate &businessDate, QWidget *parent)
{
    Tfm_BillTrialSheet form(sheet, readOnly, auditorId, businessDate, parent);
    form.exec();
}

// Reads the chosen day anew. From the assignment until ApplyFilter has run, m_bills, m_lines and
// m_line still index the former day, so nothing may use them in between.
void Tfm_BillTrialSheet::LoadDay()
{
    m_day = m_sheet.LoadDay(ComboBox_Date->currentText());
    ApplyFilter();
}

// Chooses and orders the bills of the loaded day without reading the database again, and keeps the
// current bill current if it is still in the list.
void Tfm_BillTrialSheet::ApplyFilter()
{
    BillTrialSheet::Filter f;
    f.cashierId = ComboBox_Banker->currentData().toInt();
    f.audit = ComboBox_Trial->currentIndex();
    f.addCode = Edit_ExtraCode->text();
    f.range = ComboBox_Range->currentIndex();
    f.sort = ComboBox_Sort->currentIndex();
    f.mergedTogether = CheckBox_Union->isChecked();
    // Keeping merged bills together applies to the order by bill number alone, position 0 of the
    // sort box.
    CheckBox_Union->setEnabled(f.sort == 0 && !m_editing);
    // The bill is remembered by its number, as its grid row can change with the filter and its
    // source row with a reload.
    const int keep = m_billId;
    m_bills = BillTrialSheet::FilterBills(m_day.bills, f);
    m_filling = true;
    GridBills->FillRows(m_day.bills, false, m_bills);
    // Falls back to the first bill, or to -1 for an empty list. With m_bills {4, 7, 9} and the
    // former bill at source row 7, the loop gives grid row 1.
    int row = m_bills.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_bills.size(); ++i)
        if (m_day.bills.value(m_bills[i], QStringLiteral("intID")).toInt() == keep)
            row = int(i);
    if (row >= 0)
        GridBills->setCurrentCell(row, 0);
    // m_filling is a plain flag and not a counter: ShowBill sets and clears it itself, so the fill
    // here has to be finished before the call.
    m_filling = false;
    StatusBar->setText(QStringLiteral(" 帐单数：%1").arg(m_bills.size()));
    // Also called with -1, which empties the header and the lines instead of leaving the former
    // bill's data on screen.
    ShowBill(row);
}

// Source row of the current bill in m_day.bills, not its grid row; -1 when no bill of the day has
// that number.
int Tfm_BillTrialSheet::currentBillRow() const
{
    for (std::size_t i = 0; i < m_day.bills.rows.size(); ++i)
        if (m_day.bills.value(i, QStringLiteral("intID")).toInt() == m_billId)
            return int(i);
    return -1;
}

// Makes the bill of a grid row current and fills everything that hangs on it. A row outside the
// list makes m_billId 0, which the storing methods take as no bill.
void Tfm_BillTrialSheet::ShowBill(int gridRow)
{
    // Two steps lead from the grid to the bill: the grid row picks an entry of m_bills, and that
    // entry is the row in m_day.bills whose intID is kept.
    m_billId = gridRow >= 0 && std::size_t(gridRow) < m_bills.size()
                   ? m_day.bills.value(m_bills[std::size_t(gridRow)], QStringLiteral("intID")).toInt()
                   : 0;
    const int b = currentBillRow();
    m_filling = true;
    CheckBox_BillTrail->setChecked(b >= 0 && m_day.bills.value(std::size_t(b), QStringLiteral("intTrialerShown")).toInt() > 0);
    Label_BillCode->setText(b >= 0 ? m_day.bills.value(std::size_t(b), QStringLiteral("vhrBillCode")).toString() : QString());
    Edit_AddCode->setText(b >= 0 ? m_day.bills.value(std::size_t(b), QStringLiteral("vhrAddCode")).toString() : QString());
    // A stored 2 selects position 1, whose data is 2; any other value, and no bill at all, selects
    // position 0.
    ComboBox_Sex->setCurrentIndex(b >= 0 && m_day.bills.value(std::size_t(b), QStringLiteral("intBuyerSex")).toInt() == 2 ? 1 : 0);
    m_lines = BillTrialSheet::LinesOf(m_day, m_billId);
    GridLines->FillRows(m_day.lines, false, m_lines);
    GridPays->FillRows(m_day.payments, false, BillTrialSheet::PaymentsOf(m_day, m_billId));
    if (!m_lines.empty())
        GridLines->setCurrentCell(0, 0);
    m_filling = false;
    // The signal of the current cell was ignored during the fill, so the first line is shown by
    // hand; -1 clears the note and the persons.
    ShowLine(m_lines.empty() ? -1 : 0);
}

int Tfm_BillTrialSheet::currentLineRow() const { return m_line; }

// Makes a line current and resets its whole editing state: note, serving employees and both change
// marks. Cancelling the note and restoring the commission state simply call it again for the same
// line.
void Tfm_BillTrialSheet::ShowLine(int gridRow)
{
    // m_line is a row of m_day.lines, not of the grid: with m_lines {5, 6} grid row 1 gives 6, and
    // grid row 2 gives -1.
    m_line = gridRow >= 0 && std::size_t(gridRow) < m_lines.size() ? int(m_lines[std::size_t(gridRow)]) : -1;
    // Setting the text raises textChanged, which would otherwise mark the note as changed by the
    // user.
    m_filling = true;
    Memo_Note->setPlainText(m_line >= 0 ? m_day.lines.value(std::size_t(m_line), QStringLiteral("vhrNote")).toString() : QString());
    m_filling = false;
    m_noteChanged = false;
    // Has to be cleared before fillPersons, which hides the commission amounts while changes are
    // pending.
    m_pending = false;
    m_persons = m_line >= 0 ? m_sheet.LoadPersons(m_day.lines, std::size_t(m_line)) : QList<BillTrialSheet::GainPerson>();
    fillPersons();
    updateControls();
}

// Rebuilds the grid from m_persons, one row a person. The list holds the truth, including unsaved
// edits; the cells are a picture of it, so changes go into the list first and are then drawn by
// this method. Fresh employee boxes start out enabled, which is why updateControls is called after
// it.
void Tfm_BillTrialSheet::fillPersons()
{
    m_filling = true;
    GridGain->clearContents();
    GridGain->setRowCount(int(m_persons.size()));
    for (int r = 0; r < m_persons.size(); ++r) {
        const BillTrialSheet::GainPerson &p = m_persons[r];
        auto item = [&](int column, const QString &text, bool editable) {
            auto *it = new QTableWidgetItem(text);
            if (!editable)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            GridGain->setItem(r, column, it);
        };
        item(cOperate, p.operateName, false);
        auto *employee = new QComboBox(GridGain);
        employee->addItem(QString(), 0);
        for (const auto &e : m_employees)
            employee->addItem(e.second, e.first);
        // findData gives -1 for an employee missing from the list, and max turns that into 0, the
        // blank entry. The box is connected afterwards, so this choice is not reported.
        employee->setCurrentIndex(std::max(0, employee->findData(p.employeeId)));
        // The row number is captured as it stands; it fits because all rows are rebuilt together
        // with their boxes.
        connect(employee, &QComboBox::currentIndexChanged, this, [this, r, employee] {
            if (!m_filling)
                SetEmployee(r, employee->currentData().toInt());
        });
        GridGain->setCellWidget(r, cEmployee, employee);
        auto *specify = new QTableWidgetItem;
        // Checkable but not editable, so the cell offers a check mark and no text editor.
        specify->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        specify->setCheckState(p.specify ? Qt::Checked : Qt::Unchecked);
        GridGain->setItem(r, cSpecify, specify);
        item(cGainRate, numberText(p.gainRate), true);
        item(cGainValue, numberText(p.gainValue), true);
        item(cCostRate, numberText(p.costRate), true);
        item(cCostValue, numberText(p.costValue), true);
        auto *before = new QTableWidgetItem;
        before->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        before->setCheckState(p.beforeCostGain ? Qt::Checked : Qt::Unchecked);
        GridGain->setItem(r, cBeforeCost, before);
        // The amounts are hidden while changes wait to be stored.
        item(cGainMoney, m_pending || p.employeeId <= 0 ? QString() : QString::number(p.gainMoney, 'f', 2), false);
        item(cTurnoverRate, numberText(p.turnoverRate), true);
        item(cTurnoverValue, numberText(p.turnoverValue), true);
    }
    m_filling = false;
}

// Takes one edited cell over into m_persons and marks the line as pending. Nothing is stored until
// RecalcGainMoneyClick.
void Tfm_BillTrialSheet::personEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_persons.size())
        return;
    BillTrialSheet::GainPerson &p = m_persons[row];
    const QTableWidgetItem *it = GridGain->item(row, column);
    const QString text = it ? it->text().trimmed() : QString();
    // An emptied cell becomes null, meaning not set, which is different from an entered 0.
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(text.toDouble());
    // Of a rate and a fixed amount only the last one entered is kept.
    switch (column) {
    // Changing the mark reads the person's rules again through m_sheet; without a chosen employee
    // there is nobody to read them for.
    case cSpecify:
        p.specify = it->checkState() == Qt::Checked;
        if (p.employeeId > 0)
            m_sheet.ReadRules(m_day, std::size_t(m_line), p);
        break;
    // With a fixed amount of 15 present, entering a rate of 30 sets the rate and clears the 15.
    // Emptying the rate afterwards sets null and leaves the other field alone, so both are then
    // blank. The cost and turnover pairs work alike.
    case cGainRate: p.gainRate = value; if (!value.isNull()) p.gainValue = QVariant(); break;
    case cGainValue: p.gainValue = value; if (!value.isNull()) p.gainRate = QVariant(); break;
    case cCostRate: p.costRate = value; if (!value.isNull()) p.costValue = QVariant(); break;
    case cCostValue: p.costValue = value; if (!value.isNull()) p.costRate = QVariant(); break;
    case cBeforeCost: p.beforeCostGain = it->checkState() == Qt::Checked; break;
    case cTurnoverRate: p.turnoverRate = value; if (!value.isNull()) p.turnoverValue = QVariant(); break;
    case cTurnoverValue: p.turnoverValue = value; if (!value.isNull()) p.turnoverRate = QVariant(); break;
    // The remaining columns hold nothing to take over, so they leave the line unmarked.
    default: return;
    }
    m_pending = true;
    // Queued because fillPersons throws away all items, among them the one whose change is being
    // reported; the rebuild waits until the grid has finished with the signal.
    QMetaObject::invokeMethod(this, [this] { fillPersons(); updateControls(); }, Qt::QueuedConnection);
}

// Gives the person row another employee, 0 for none. Code and name belong to the former employee
// and are cleared before the rules are read for the new number.
void Tfm_BillTrialSheet::SetEmployee(int personRow, int employeeId)
{
    if (personRow < 0 || personRow >= m_persons.size() || m_line < 0)
        return;
    BillTrialSheet::GainPerson &p = m_persons[personRow];
    p.employeeId = employeeId;
    p.employeeCode.clear();
    p.employeeName.clear();
    m_sheet.ReadRules(m_day, std::size_t(m_line), p);
    m_pending = true;
    fillPersons();
    updateControls();
}

// Stores the pending persons of the current line, then loads the day again so the screen shows the
// amounts as stored. If storing throws, the message is shown and the method leaves early, with the
// edits still pending on screen.
void Tfm_BillTrialSheet::RecalcGainMoneyClick()
{
    if (!m_pending || m_line < 0)
        return;
    try {
        m_sheet.StorePersons(m_day, std::size_t(m_line), m_persons);
    } catch (const std::exception &e) {
        MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return;
    }
    // Taken before the reload, since ApplyFilter ends in ShowBill, which goes back to the first
    // line.
    const int keepLine = GridLines->currentRow();
    // Loads by the date of the data on screen instead of the date box.
    m_day = m_sheet.LoadDay(m_day.date);
    ApplyFilter();
    // The row is checked again because the reload may bring a different bill, or one with fewer
    // lines, to the front.
    if (keepLine >= 0 && keepLine < GridLines->rowCount()) {
        GridLines->setCurrentCell(keepLine, 0);
        ShowLine(keepLine);
    }
}

void Tfm_BillTrialSheet::ResumeGainStatusClick() { ShowLine(GridLines->currentRow()); }

// Stores the audit mark with the auditor's number at once, then reloads. If the bill no longer
// passes the audit filter after that, ApplyFilter moves on to the first bill of the list.
void Tfm_BillTrialSheet::AuditToggled(bool on)
{
    if (m_billId <= 0 || m_readOnly)
        return;
    m_sheet.SetAudited(m_billId, on, m_auditor);
    LoadDay();
}

// One button for both directions: the first click opens the header for editing, the second
// cancels. Cancelling needs no database, as ShowBill copies the unchanged values from m_day back
// into the fields; m_editing is cleared before it so that updateControls unlocks the window.
void Tfm_BillTrialSheet::EditClick()
{
    if (m_editing) {
        m_editing = false;
        ShowBill(GridBills->currentRow());
        return;
    }
    if (m_billId <= 0)
        return;
    m_editing = true;
    updateControls();
}

void Tfm_BillTrialSheet::SaveHeaderClick()
{
    if (!m_editing || m_billId <= 0)
        return;
    // Stores the item data, 1 or 2, not the position in the box.
    m_sheet.SaveHeader(m_billId, Edit_AddCode->text().trimmed(), ComboBox_Sex->currentData().toInt());
    // Cleared before LoadDay, whose chain ends in updateControls and would otherwise keep the
    // grids and filters locked.
    m_editing = false;
    LoadDay();
}

void Tfm_BillTrialSheet::SaveNoteClick()
{
    if (!m_noteChanged || m_line < 0)
        return;
    const int keepLine = GridLines->currentRow();
    // The note is addressed by the line's intID, which stays valid over the reload, unlike the row
    // index m_line.
    m_sheet.SaveNote(m_day.lines.value(std::size_t(m_line), QStringLiteral("intID")).toInt(), Memo_Note->toPlainText());
    m_day = m_sheet.LoadDay(m_day.date);
    ApplyFilter();
    if (keepLine >= 0 && keepLine < GridLines->rowCount()) {
        GridLines->setCurrentCell(keepLine, 0);
        ShowLine(keepLine);
    }
}

// Runs one of the five day-wide commands after a question. It works on the day in m_day, and the
// same index picks the question, the action and the closing message.
void Tfm_BillTrialSheet::SpecialOperation(int which)
{
    static const char *questions[5] = {"确定要重新计算当前营业日员工的项目业绩和项目提成 ?", "确定刷新当前工作日员工项目业绩数据吗 ?",
                                       "确定刷新当前工作日员工综合业绩数据吗 ?", "确定刷新当前工作日项目销售汇总数据吗 ?",
                                       "确定刷新当前工作日会员卡操作汇总数据吗 ?"};
    static const char *done[5] = {"当前营业日的所有员工项目业绩和项目提成已重新计算完成", "刷新当前工作日员工项目业绩数据完成",
                                  "刷新当前工作日员工综合业绩数据完成", "刷新当前工作日项目销售汇总数据完成",
                                  "刷新当前工作日会员卡操作汇总数据完成"};
    // The conditions are tested from left to right, so the question is the last of them: no one is
    // asked when the index is out of range or no day is loaded.
    if (which < 0 || which > 4 || m_day.date.isEmpty() || !AskYesNo(QString::fromUtf8(questions[which]), this))
        return;
    try {
        using T = IBillAuditHost::DayTable;
        switch (which) {
        case 0:
            m_sheet.RecomputeDay(m_day.date);
            break;
        case 1:
            m_sheet.RebuildDay(T::EmployeeItemTurnover, m_day.date);
            break;
        case 2:
            m_sheet.RebuildDay(T::EmployeeTurnoverTotal, m_day.date);
            break;
        case 3:
            m_sheet.RebuildDay(T::ItemTurnover, m_day.date);
            break;
        // Only 4 can arrive here, since the range was checked above.
        default:
            m_sheet.RebuildDay(T::CardOperateHistory, m_day.date);
            break;
        }
    } catch (const std::exception &e) {
        MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return;
    }
    // The recalculation is the one command after which the day is read again. A failed command has
    // already returned, so neither the reload nor the success message follows it.
    if (which == 0)
        LoadDay();
    MessageService::information(QString::fromUtf8(done[which]), MessageService::hintCaption(), this);
}

// Derives the state of all controls from the current bill, the line and the flags m_readOnly,
// m_editing, m_pending and m_noteChanged. It must be called after each change of one of them; it
// changes no data and may be repeated freely.
void Tfm_BillTrialSheet::updateControls()
{
    const int b = currentBillRow();
    const bool bill = b >= 0;
    const bool audited = bill && m_day.bills.value(std::size_t(b), QStringLiteral("intTrialerShown")).toInt() > 0;
    // Serving employees can be changed on an existing bill that is not audited, in a window not
    // opened read-only, and not while the header is being edited.
    const bool editable = bill && !audited && !m_readOnly && !m_editing;
    // While a header is edited, everything that could switch to another bill is locked, so the
    // fields cannot be saved to a different one.
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox_Date, ComboBox_Banker, ComboBox_Trial, Edit_ExtraCode,
                                                       ComboBox_Range, ComboBox_Sort, GridBills, GridLines, Pages})
        w->setEnabled(!m_editing);
    CheckBox_Union->setEnabled(!m_editing && ComboBox_Sort->currentIndex() == 0);
    CheckBox_BillTrail->setEnabled(bill && !m_readOnly && !m_editing);
    Edit_AddCode->setEnabled(m_editing);
    ComboBox_Sex->setEnabled(m_editing);
    Btn_Bill_Save->setEnabled(m_editing);
    // Stays usable during editing, because the same button then cancels.
    Btn_Bill_Edit->setEnabled(bill && !m_readOnly);
    Btn_Bill_Edit->setText(m_editing ? QStringLiteral("取消修改") : QStringLiteral("修改帐单"));
    GridGain->setEnabled(bill && m_line >= 0);
    GridGain->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The employee boxes are widgets of their own and do not obey the grid's edit triggers, so
    // each is switched separately.
    for (int r = 0; r < GridGain->rowCount(); ++r)
        if (QWidget *w = GridGain->cellWidget(r, cEmployee))
            w->setEnabled(editable);
    // An audited bill's serving employees are information only.
    GridGain->setStyleSheet(editable ? QString() : QStringLiteral("QTableWidget { background: #F0F0F0; }"));
    Label_RecalcGainMoney->setEnabled(editable && m_pending);
    Label_ResumeGainStatus->setEnabled(editable && m_pending);
    // The note depends on read-only opening alone: on an audited bill it can still be changed and
    // saved.
    Memo_Note->setReadOnly(m_readOnly);
    Btn_NoteSave->setEnabled(!m_readOnly && m_noteChanged);
    Btn_NoteCancel->setEnabled(!m_readOnly && m_noteChanged);
    for (QAction *a : Special)
        a->setEnabled(!m_readOnly && !m_editing);
}

} // namespace quellix
