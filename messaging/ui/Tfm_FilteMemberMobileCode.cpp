/*
 * Lets the user set member criteria, runs them through MemberMobileFilter and ticks which of the
 * members found are to receive an SMS. Criteria() turns the chosen options into one value,
 * RunFilter() fills m_result from it, fillGrid() copies that table to the grid, and
 * ConfirmSelection() hands it on and closes the dialog. The rows shown must belong to the criteria
 * shown, so a user's change to a criterion goes through discardResult(), which closes the table.
 * Whether m_result is active therefore decides which buttons work, and m_filling keeps the
 * dialog's own filling from being taken for user input.
 */
#include "Tfm_FilteMemberMobileCode.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Blank text fails the conversion too, so a field read this way has to hold a number; surrounding
// spaces are ignored.
double floatOf(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("过滤条件的数值有误"));
    return v;
}

// Whole numbers only: "1.5" raises the same message as a blank field.
int intOf(const QLineEdit *edit)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("过滤条件的数值有误"));
    return v;
}

// For fields that may be left blank: blank gives no value, while text that isn't a number still
// raises.
std::optional<double> optionalFloat(const QLineEdit *edit)
{
    if (edit->text().trimmed().isEmpty())
        return std::nullopt;
    return floatOf(edit);
}

} // namespace

Tfm_FilteMemberMobileCode::Tfm_FilteMemberMobileCode(Services services, ISources &sources, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_sources(sources)
{
    setObjectName(QStringLiteral("fmFilteMemberMobileCode"));
    setWindowTitle(QStringLiteral("过滤会员手机号码"));
    const QDate today = m_sources.Today();

    // Filled in the order of the group() calls below but read as boxes[c] when the lines are laid
    // out, so those calls must follow the numeric order of Criterion. A new criterion put in at
    // the wrong place would shift the boxes after it.
    QList<QGroupBox *> boxes;
    // One group per criterion: its options as radio buttons, "全部" first,
    // and each option's value fields on the option's line.
    auto group = [this, &boxes](Criterion c, const QString &title,
                                const QList<std::pair<QString, QList<QWidget *>>> &options) {
        auto *box = new QGroupBox(title, this);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(1);
        m_groups[c] = new QButtonGroup(this);
        // Putting "全部" at index 0 numbers the caller's options from 1, and these are the numbers
        // Criteria() compares with. Reordering a group's options changes their meaning there.
        QList<std::pair<QString, QList<QWidget *>>> all{{QStringLiteral("全部"), {}}};
        all += options;
        for (int i = 0; i < all.size(); ++i) {
            auto *line = new QHBoxLayout;
            auto *radio = new QRadioButton(all[i].first, box);
            // Criterion value 2 with option 1 gives "rb2_1".
            radio->setObjectName(QStringLiteral("rb%1_%2").arg(int(c)).arg(i));
            m_groups[c]->addButton(radio, i);
            line->addWidget(radio);
            for (QWidget *w : all[i].second) {
                w->setParent(box);
                line->addWidget(w);
                // Labels are left out and so stay enabled. The two lists run in parallel: entry i
                // of m_valueOption is the option that entry i of m_values belongs to, which
                // updateControls() relies on.
                if (!qobject_cast<QLabel *>(w)) {
                    m_values[c].append(w);
                    m_valueOption[c].append(i);
                }
            }
            line->addStretch();
            layout->addLayout(line);
        }
        m_groups[c]->button(0)->setChecked(true);
        // idClicked follows a click but not setChecked(), so the preselection above doesn't reach
        // these slots while the controls they update are still missing.
        connect(m_groups[c], &QButtonGroup::idClicked, this, [this] {
            discardResult();
            updateControls();
        });
        boxes.append(box);
        return box;
    };
    auto label = [this](const QString &text) { return new QLabel(text, this); };

    group(Sex, QStringLiteral("会员性别"), {{QStringLiteral("女性会员"), {}}, {QStringLiteral("男性会员"), {}}});
    group(HasCard, QStringLiteral("办卡状态"), {{QStringLiteral("有卡会员"), {}}, {QStringLiteral("无卡会员"), {}}});
    group(Birthday, QStringLiteral("会员生日"),
          {{QStringLiteral("生日是今天"), {}},
           {QStringLiteral("生日是"), {numberEdit("edtBirthDays", QStringLiteral("1"), 40), label(QStringLiteral("天之后"))}}});
    group(Credit, QStringLiteral("挂帐情况"),
          {{QStringLiteral("无挂帐"), {}},
           {QStringLiteral("挂帐金额 大于"),
            {numberEdit("edtCreditMin", QStringLiteral("0")), label(QStringLiteral("到")), numberEdit("edtCreditMax", QString())}}});
    // By default the range runs from 1970-01-01 up to today, so choosing the option without
    // touching the dates already gives a wide one.
    m_createBefore = dateEdit("dtpCreateBefore");
    m_createAfter = dateEdit("dtpCreateAfter");
    m_createBefore->setDate(today);
    m_createAfter->setDate(QDate(1970, 1, 1));
    group(CreateTime, QStringLiteral("建档日期"),
          {{QStringLiteral("建档日期在"),
            {m_createBefore, label(QStringLiteral("之前")), m_createAfter, label(QStringLiteral("之后"))}}});
    group(CardSaleCate, QStringLiteral("会员卡种"),
          {{QStringLiteral("金额卡"), {}}, {QStringLiteral("次卡"), {}}, {QStringLiteral("套餐卡"), {}}});
    m_cardTypes = new QListWidget(this);
    m_cardTypes->setObjectName(QStringLiteral("lstCardTypes"));
    m_cardTypes->setMaximumHeight(70);
    m_cardTypes->setMinimumWidth(160);
    // Filling the list changes items as well; without the m_filling test, that would count as the
    // user's ticking.
    connect(m_cardTypes, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            discardResult();
    });
    group(CardKind, QStringLiteral("持卡类型"), {{QStringLiteral("会员持有的卡类型(可多选)"), {m_cardTypes}}});
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("cbEmployee"));
    m_employee->setMinimumWidth(140);
    group(CardEmployee, QStringLiteral("办卡员工"), {{QStringLiteral("办卡员工"), {m_employee}}});
    group(CardBalance, QStringLiteral("余额不足"),
          {{QStringLiteral("余额不足"),
            {label(QStringLiteral("储值账户余额不足")), numberEdit("edtMinMoney", QStringLiteral("0")), label(QStringLiteral("的卡")),
             label(QStringLiteral("次卡剩余次数不足")), numberEdit("edtMinTime", QStringLiteral("0"), 40),
             label(QStringLiteral("次的卡"))}}});
    group(CardCentBalance, QStringLiteral("积分余额"),
          {{QStringLiteral("积分余额 大于"),
            {numberEdit("edtCentMin", QStringLiteral("0")), label(QStringLiteral("到")), numberEdit("edtCentMax", QString())}}});
    group(ShouldMature, QStringLiteral("即将到期"),
          {{QStringLiteral("距离会员卡到期日期在"), {numberEdit("edtMatureDays", QStringLiteral("0"), 40), label(QStringLiteral("天以内"))}}});
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cbItem"));
    m_item->setMinimumWidth(140);
    group(BuyerItem, QStringLiteral("定期项目"),
          {{QStringLiteral("在"),
            {numberEdit("edtItemDays", QStringLiteral("7"), 40), label(QStringLiteral("天前(前")),
             numberEdit("edtItemRange", QStringLiteral("1"), 40), label(QStringLiteral("天内)做过")), m_item}}});
    group(BuyerConsume, QStringLiteral("长期未消费"),
          {{QStringLiteral("在最近"), {numberEdit("edtAbsentDays", QStringLiteral("7"), 40), label(QStringLiteral("天内没有消费"))}}});
    m_spendStart = dateEdit("dtpSpendStart");
    m_spendEnd = dateEdit("dtpSpendEnd");
    m_spendStart->setDate(today);
    m_spendEnd->setDate(today.addDays(1));
    group(MemberConsumeTotal, QStringLiteral("时段内消费"),
          {{QStringLiteral("时间段"),
            {m_spendStart, label(QStringLiteral("到")), m_spendEnd, label(QStringLiteral("消费金额")),
             numberEdit("edtSpendMin", QStringLiteral("0")), label(QStringLiteral("到")), numberEdit("edtSpendMax", QString())}}});

    // Pickers: every card type while the sale kind is "全部".
    for (const auto &[text, id] : m_sources.Employees())
        m_employee->addItem(text, id);
    // The first employee is preselected, but the service item starts empty, so that it has to be
    // picked deliberately; Criteria() turns an empty choice into item 0.
    m_employee->setCurrentIndex(m_employee->count() > 0 ? 0 : -1);
    for (const auto &[text, id] : m_sources.ServiceItems())
        m_item->addItem(text, id);
    m_item->setCurrentIndex(-1);
    fillCardTypes();
    // A change of sale kind rebuilds the list, and ticks made before it are lost.
    connect(m_groups[CardSaleCate], &QButtonGroup::idClicked, this, [this] { fillCardTypes(); });
    // Combos and dates are connected only after their starting values are in, so setting those
    // raises nothing here.
    for (QComboBox *combo : {m_employee, m_item})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { discardResult(); });
    for (QDateEdit *d : {m_createBefore, m_createAfter, m_spendStart, m_spendEnd})
        connect(d, &QDateEdit::dateChanged, this, [this] { discardResult(); });

    auto *criteria = new QGridLayout;
    criteria->setSpacing(4);
    // Short groups two to a line, the wide ones across.
    const QList<QList<Criterion>> lines{{Sex, HasCard, CardSaleCate},
                                        {Birthday, Credit},
                                        {CreateTime, CardEmployee},
                                        {CardCentBalance, ShouldMature},
                                        {CardBalance},
                                        {BuyerItem, BuyerConsume},
                                        {MemberConsumeTotal},
                                        {CardKind}};
    for (int row = 0; row < lines.size(); ++row) {
        auto *line = new QHBoxLayout;
        for (Criterion c : lines[row])
            line->addWidget(boxes[c], 1);
        criteria->addLayout(line, row, 0);
    }

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grdMembers"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("选"), QStringLiteral("编号"), QStringLiteral("会员姓名"), QStringLiteral("手机号码")});
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 30);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Carries a tick in the grid over to the record. Grid row and record position agree because
    // fillGrid() writes them one to one; only column 0 has check boxes, and fillGrid()'s own
    // writes are skipped through m_filling.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != 0 || item->row() >= m_result.rowCount())
            return;
        m_result.moveTo(item->row());
        m_result.edit();
        m_result.setValue(QStringLiteral("bSelected"), item->checkState() == Qt::Checked);
        m_result.post();
        updateControls();
    });

    m_filter = new QPushButton(QStringLiteral("根据条件过滤会员"), this);
    m_filter->setObjectName(QStringLiteral("btnFilter"));
    m_take = new QPushButton(QStringLiteral("选择发送号码"), this);
    m_take->setObjectName(QStringLiteral("btnTake"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a value field would
    // then press one of them.
    for (QPushButton *b : {m_filter, m_take, close})
        b->setAutoDefault(false);
    // Exceptions end here as a message, since they must not pass through Qt's signal delivery.
    // RunFilter() itself lets them out, so a direct caller has to catch them.
    connect(m_filter, &QPushButton::clicked, this, [this] {
        try {
            RunFilter();
        } catch (const Exception &e) {
            MessageService::information(e.message(), MessageService::hintCaption(), this);
        }
    });
    connect(m_take, &QPushButton::clicked, this, [this] {
        try {
            ConfirmSelection();
        } catch (const Exception &e) {
            MessageService::information(e.message(), MessageService::hintCaption(), this);
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_filter);
    buttons->addWidget(m_take);
    buttons->addStretch();
    buttons->addWidget(close);
    right->addLayout(buttons);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_selected = new QLabel(this);
    m_selected->setObjectName(QStringLiteral("lblSelected"));
    status->addWidget(m_count, 1);
    status->addWidget(m_selected, 1);

    auto *body = new QHBoxLayout;
    body->addLayout(criteria, 3);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addLayout(body, 1);
    layout->addWidget(status);
    resize(1010, 720);
    // Comes last because it touches the buttons, the labels and the value fields. With every group
    // on "全部" it disables all value fields.
    updateControls();
}

// textEdited reports typing only, so setText() on a field returned by Value() leaves a shown
// result in place.
QLineEdit *Tfm_FilteMemberMobileCode::numberEdit(const char *name, const QString &text, int width)
{
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(width);
    connect(edit, &QLineEdit::textEdited, this, [this] { discardResult(); });
    return edit;
}

QDateEdit *Tfm_FilteMemberMobileCode::dateEdit(const char *name)
{
    auto *edit = new QDateEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

// Searches the children at any depth, which is needed because group() moves the fields into their
// boxes. An unknown name gives null, so the names used in Criteria() must match those given to
// numberEdit().
QLineEdit *Tfm_FilteMemberMobileCode::Value(const QString &objectName) const
{
    return findChild<QLineEdit *>(objectName);
}

// Modal: returns true only when ConfirmSelection() has accepted the dialog; closing it in another
// way gives false.
bool Tfm_FilteMemberMobileCode::ShowFilter(const Services &services, ISources &sources, QWidget *parent)
{
    Tfm_FilteMemberMobileCode form(services, sources, parent);
    return form.exec() == QDialog::Accepted;
}

// The id is the option's index, 0 for "全部". One button is checked from construction on, so a
// choice is always there.
int Tfm_FilteMemberMobileCode::option(Criterion c) const { return m_groups[c]->checkedId(); }

// Clicks rather than checks the button, so that idClicked fires and the result, the value fields
// and the card types follow as they do for a user.
void Tfm_FilteMemberMobileCode::Choose(Criterion criterion, int choice)
{
    m_groups[criterion]->button(choice)->click();
}

void Tfm_FilteMemberMobileCode::fillCardTypes()
{
    // Held until the last item is in, because setting flags, data and check state each can raise
    // itemChanged. The list is built unticked, for sale kind 0 when "全部" is chosen.
    m_filling = true;
    m_cardTypes->clear();
    const int saleType = option(CardSaleCate);
    if (m_s.filter)
        for (const auto &[text, id] : m_s.filter->CardTypes(saleType)) {
            auto *item = new QListWidgetItem(text, m_cardTypes);
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    m_filling = false;
}

// Builds the criteria from the chosen options alone. A group on "全部" leaves its member untouched,
// and the text of an option not chosen isn't read, so a bad number there does no harm; in a chosen
// one it raises.
MemberMobileFilter::Criteria Tfm_FilteMemberMobileCode::Criteria() const
{
    using C = MemberMobileFilter::Criteria;
    C k;
    const QDate today = m_sources.Today();
    if (option(Sex) > 0)
        k.sexCate = option(Sex);
    // Option 1, with a card, becomes 1; option 2, without one, becomes 0.
    if (option(HasCard) > 0)
        k.hasCard = option(HasCard) == 1 ? 1 : 0;
    // Option 2 counts on from today: 1 in the field asks for tomorrow's birthdays, across month
    // ends too, since addDays() works on the calendar.
    if (option(Birthday) == 1)
        k.birthday = MemberMobileFilter::BirthdayOf(today);
    else if (option(Birthday) == 2)
        k.birthday = MemberMobileFilter::BirthdayOf(today.addDays(intOf(Value(QStringLiteral("edtBirthDays")))));
    // The first member tells the two cases apart, 0 for no credit and 1 for an amount range. In
    // the range the lower bound is required, while a blank upper one leaves it open.
    if (option(Credit) == 1)
        k.credit = C::Credit{0, 0, std::nullopt};
    else if (option(Credit) == 2)
        k.credit = C::Credit{1, floatOf(Value(QStringLiteral("edtCreditMin"))),
                             optionalFloat(Value(QStringLiteral("edtCreditMax")))};
    // Order matters: the "before" date goes first, then the "after" date.
    if (option(CreateTime) == 1)
        k.created = C::Created{m_createBefore->date(), m_createAfter->date()};
    if (option(CardSaleCate) > 0)
        k.cardSaleType = option(CardSaleCate);
    // Collects the ids of the ticked types; with none ticked an empty list is handed on.
    if (option(CardKind) == 1) {
        QList<int> ids;
        for (int i = 0; i < m_cardTypes->count(); ++i)
            if (m_cardTypes->item(i)->checkState() == Qt::Checked)
                ids.append(m_cardTypes->item(i)->data(Qt::UserRole).toInt());
        k.cardTypes = ids;
    }
    if (option(CardEmployee) == 1)
        k.cardEmployeeId = m_employee->currentData().toInt();
    if (option(CardBalance) == 1)
        k.lowBalance = C::LowBalance{floatOf(Value(QStringLiteral("edtMinMoney"))), intOf(Value(QStringLiteral("edtMinTime")))};
    // Unlike credit and spending, both bounds may be blank here.
    if (option(CardCentBalance) == 1)
        k.cents = C::Cents{optionalFloat(Value(QStringLiteral("edtCentMin"))),
                           optionalFloat(Value(QStringLiteral("edtCentMax")))};
    // Blank counts as 0 days. The second date lies one day past the last day meant: 0 gives today
    // and tomorrow, 7 gives today and the day 8 days on.
    if (option(ShouldMature) == 1) {
        const QLineEdit *days = Value(QStringLiteral("edtMatureDays"));
        const int n = days->text().trimmed().isEmpty() ? 0 : intOf(days);
        k.expiring = C::Expiring{today, today.addDays(n + 1)};
    }
    if (option(BuyerItem) == 1) {
        // No item picked becomes 0, and RequireItem() gets to see it before the day fields are
        // parsed.
        const int item = m_item->currentIndex() >= 0 ? m_item->currentData().toInt() : 0;
        MemberMobileFilter::RequireItem(item);
        k.service = MemberMobileFilter::ServiceWindow(item, today, intOf(Value(QStringLiteral("edtItemDays"))),
                                                      intOf(Value(QStringLiteral("edtItemRange"))));
    }
    // 7 in the field gives the date seven days before today.
    if (option(BuyerConsume) == 1)
        k.absentSince = today.addDays(-intOf(Value(QStringLiteral("edtAbsentDays"))));
    if (option(MemberConsumeTotal) == 1)
        k.spending = C::Spending{m_spendStart->date(), m_spendEnd->date(), floatOf(Value(QStringLiteral("edtSpendMin"))),
                                 optionalFloat(Value(QStringLiteral("edtSpendMax")))};
    return k;
}

void Tfm_FilteMemberMobileCode::RunFilter()
{
    // Outside the try: a wrong value raises before m_result is touched. A failure of the run
    // itself closes the table and empties the grid, so no partial result can be confirmed, and
    // then goes on to the caller.
    const MemberMobileFilter::Criteria k = Criteria();
    try {
        m_s.filter->RunWaiting(k, m_result, m_s.Wait);
    } catch (const Exception &) {
        m_result.close();
        fillGrid();
        updateControls();
        throw;
    }
    fillGrid();
    updateControls();
}

void Tfm_FilteMemberMobileCode::ConfirmSelection()
{
    // If Confirm() raises, accept() isn't reached and the dialog stays open with its ticks.
    m_s.filter->Confirm(m_result);
    accept();
}

// Does nothing while the dialog is filling its own lists or when no result is open, so it can be
// called on each change. Closing the table also enables the filter button again.
void Tfm_FilteMemberMobileCode::discardResult()
{
    if (m_filling || !m_result.isActive())
        return;
    m_result.close();
    fillGrid();
    updateControls();
}

void Tfm_FilteMemberMobileCode::fillGrid()
{
    // setItem() raises itemChanged, whose handler would otherwise write each tick back into
    // m_result while the rows are still being built.
    m_filling = true;
    // A closed table counts as no rows, so the same call clears the grid.
    const int rows = m_result.isActive() ? m_result.rowCount() : 0;
    m_grid->setRowCount(rows);
    // Same order as the grid's header labels; column 0 shows its value as a check box without
    // text.
    const QStringList fields{QStringLiteral("bSelected"), QStringLiteral("vhrCode"), QStringLiteral("vhrName"),
                             QStringLiteral("vhrMobileCode")};
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < fields.size(); ++col) {
            const QVariant v = m_result.valueAt(row, m_result.fieldIndex(fields[col]));
            auto *item = new QTableWidgetItem(col == 0 ? QString() : v.toString());
            if (col == 0) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                item->setCheckState(v.toBool() ? Qt::Checked : Qt::Unchecked);
            }
            m_grid->setItem(row, col, item);
        }
    // Starts on the code column, not on the check box.
    if (rows > 0)
        m_grid->setCurrentCell(0, 1);
    m_filling = false;
}

void Tfm_FilteMemberMobileCode::updateControls()
{
    // A value field is enabled only while its own option is chosen: the day count for birthdays
    // belongs to option 2 and is disabled under 0 and 1.
    for (int c = 0; c < CriterionCount; ++c)
        for (int i = 0; i < m_values[c].size(); ++i)
            m_values[c][i]->setEnabled(option(Criterion(c)) == m_valueOption[c][i]);
    const bool shown = m_result.isActive();
    // An open result, even one without rows, blocks a second run until a criterion changes; taking
    // numbers needs at least one row.
    m_filter->setEnabled(!shown);
    m_take->setEnabled(shown && m_result.rowCount() > 0);
    if (!shown) {
        m_count->clear();
        m_selected->clear();
        return;
    }
    // Counted from the table, not the grid, which is why the grid's handler posts a tick before
    // calling here.
    int selected = 0;
    const int sel = m_result.fieldIndex(QStringLiteral("bSelected"));
    for (int row = 0; row < m_result.rowCount(); ++row)
        selected += m_result.valueAt(row, sel).toBool() ? 1 : 0;
    m_count->setText(QStringLiteral("会员总数%1").arg(m_result.rowCount()));
    m_selected->setText(QStringLiteral("选择数量%1").arg(selected));
}

} // namespace quellix
