/*
 * Lists the members who owe money on credit within two bounds, page by page, and offers them a
 * reminder SMS or a repayment. Search only counts the debtors and moves the pagination to page 1;
 * the rows arrive through its OnPageChange callback, which runs LoadPage. LoadPage fills m_page
 * and refresh shows it in the grid, whose selected row sets the table's cursor. The SMS and
 * repayment commands read the member at that cursor. User commands go through runCommand, which
 * turns an Exception into a message.
 */
#include "TfrmMemberByCredit.h"

#include "TfrmMemberList.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"
#include "core/widgets/TFram_Pagination.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace quellix {

namespace {

// Makes an edit for whole amounts from 0 to 999999999. The spin box rounds and clamps what is set
// from code: 99.6 becomes 100 and -5 becomes 0.
QDoubleSpinBox *creditBoundEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDecimals(0);
    edit->setRange(0, 999999999);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setMinimumWidth(90);
    return edit;
}

} // namespace

TfrmMemberByCredit::TfrmMemberByCredit(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services))
{
    setObjectName(QStringLiteral("frmMemberByCredit"));
    setWindowTitle(QStringLiteral("顾客挂账欠款列表"));
    m_page.setFields(TDM_Member::MemberFields());
    m_page.open();
    // %1 takes the name and %2 the amount in SMSText. The shop name is read once, when the window
    // is built.
    m_template = QStringLiteral("%1你好,你在本店累计欠款:%2元 ") + (m_s.context.ShopName());
    m_columns = {{QStringLiteral("Code"), QStringLiteral("编码"), {}},
                 {QStringLiteral("Name"), QStringLiteral("姓名"), {}},
                 {QStringLiteral("ShortCode"), QStringLiteral("拼音简码"), {}},
                 {QStringLiteral("MoneySurplus"), QStringLiteral("挂账余额"), {}},
                 {QStringLiteral("Sex"), QStringLiteral("性别"), {}},
                 {QStringLiteral("Birth"), QStringLiteral("生日"), {}},
                 {QStringLiteral("IsCNBirth"), QStringLiteral("农历"), &MemberGrid::YesMark},
                 {QStringLiteral("MobilePhone"), QStringLiteral("移动电话"), {}},
                 {QStringLiteral("Tel"), QStringLiteral("联系电话"), {}},
                 {QStringLiteral("CardID"), QStringLiteral("身份证号"), {}},
                 {QStringLiteral("Address"), QStringLiteral("地址"), {}},
                 {QStringLiteral("PostCode"), QStringLiteral("邮编"), {}},
                 {QStringLiteral("Introducer"), QStringLiteral("介绍人"), {}},
                 {QStringLiteral("Remark"), QStringLiteral("备注"), {}},
                 {QStringLiteral("CreateMan"), QStringLiteral("创建人"), {}},
                 {QStringLiteral("CreateTime"), QStringLiteral("创建时间"), &MemberGrid::DateTimeText},
                 {QStringLiteral("EditMan"), QStringLiteral("修改人"), {}},
                 {QStringLiteral("EditTime"), QStringLiteral("修改日期"), &MemberGrid::DateTimeText}};

    m_lower = creditBoundEdit(this, "edtLower");
    m_upper = creditBoundEdit(this, "edtUpper");
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("挂账欠款(元)："), this));
    bar->addWidget(m_lower);
    bar->addWidget(new QLabel(QStringLiteral(" 到 "), this));
    bar->addWidget(m_upper);
    // Each entry holds the object name, the caption and the action of one button, in the order
    // they appear in the bar.
    const QList<std::tuple<const char *, const char *, std::function<void()>>> commands{
        {"btnFind", "查找", [this] { Search(); }},
        {"btnSMS", "发短信", [this] { btnSMSClick(); }},
        {"btnMassSMS", "群发短信", [this] { btnMassSMSClick(); }},
        {"btnCredit", "挂账还款", [this] { btnCreditClick(); }},
        {"btnClose", "关闭", [this] { reject(); }},
    };
    for (const auto &[name, caption, run] : commands) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default; without this, Enter in one of the amount
        // edits would click a button.
        b->setAutoDefault(false);
        // The action is copied into the lambda, because the command list is gone once the
        // constructor returns.
        connect(b, &QPushButton::clicked, this, [this, run = run] { runCommand(run); });
        bar->addWidget(b);
    }
    bar->addStretch();

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdCredit"));
    MemberGrid::Setup(m_grid, m_columns);
    // Keeps m_page on the selected row, which the SMS and repayment commands rely on. Grid rows
    // and records must stay in the same order.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_page.rowCount())
            m_page.moveTo(row);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { runCommand([this] { btnCreditClick(); }); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QString field = m_columns.at(column).field;
        // Sorts m_page, which holds the loaded page only; the service is not asked again. The flag
        // is true when the table is already sorted by this column.
        m_page.setSortedField(field, m_page.sort() == field);
        refresh();
    });

    m_pagination = new TFram_Pagination(this);
    m_pagination->Init();
    m_pagination->SetPageSize(PageSize);
    // Set after Init and SetPageSize, so that no page is loaded through it while the two are
    // running.
    m_pagination->OnPageChange = [this](int page) { runCommand([this, page] { LoadPage(page); }); };

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pagination);
    resize(1000, 560);
}

void TfrmMemberByCredit::Execute(const MemberFormServices &services, double lower, double upper, QWidget *parent)
{
    TfrmMemberByCredit list(services, parent);
    list.SetRange(lower, upper);
    // An Exception from the search is shown as a message, and the window still opens afterwards.
    list.runCommand([&list] { list.Search(); });
    list.exec();
}

void TfrmMemberByCredit::SetRange(double lower, double upper)
{
    m_lower->setValue(lower);
    m_upper->setValue(upper);
}

// Catches Exception and nothing else. The buttons need this because an exception must not leave a
// Qt slot. Calls may nest: a page load started by Search has its own runCommand, so its error is
// reported there and Search carries on.
void TfrmMemberByCredit::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmMemberByCredit::Search()
{
    const int count = m_s.member.GetCreditMemberCount(m_lower->value(), m_upper->value());
    // The count has to be set before the page changes, since LoadPage tests RecordCount and would
    // empty the table on an old count of 0.
    m_pagination->SetRecordCount(count);
    m_pagination->GoToPage(1);
}

void TfrmMemberByCredit::LoadPage(int page)
{
    // Without debtors the page stays empty: asking the service for a page
    // with both bounds 0 would list every customer.
    if (m_pagination->RecordCount() <= 0 || page <= 0) {
        m_page.cancel();
        m_page.emptyTable();
    } else {
        // Pages count from 1 and the service takes a row offset: page 1 starts at 0, page 3 at 2 *
        // PageSize.
        m_s.member.GetCreditMembers((page - 1) * PageSize, PageSize, m_page, m_lower->value(), m_upper->value());
    }
    refresh();
}

void TfrmMemberByCredit::refresh() { MemberGrid::Fill(m_grid, m_page, m_columns); }

QString TfrmMemberByCredit::SMSText() const
{
    // The balance of a debtor is below 0; the customer is told what he owes.
    const double owed = std::fabs(m_page.asFloat(QStringLiteral("MoneySurplus")));
    // Both values go into one arg() call, which fills the places in a single pass, so a "%2"
    // inside a name is left alone. A balance of -250 is sent as 250.
    return m_template.arg(m_page.asString(QStringLiteral("Name")), QString::number(owed));
}

// Returns false on an empty page and leaves the outcome untouched; otherwise the SMS service's own
// result is passed on.
bool TfrmMemberByCredit::SendToCurrent(bool interactive, QString &outcome)
{
    if (m_page.isEmpty())
        return false;
    const QString mobile = m_page.asString(QStringLiteral("MobilePhone"));
    // A member without a mobile number is passed as an empty list, not as a list with one empty
    // number.
    return m_s.sms.Send(mobile.isEmpty() ? QStringList() : QStringList{mobile}, SMSText(), interactive, outcome);
}

void TfrmMemberByCredit::btnSMSClick()
{
    QString outcome;
    SendToCurrent(true, outcome);
}

// Sends to the rows of the loaded page, not to all the debtors found. Each member gets his own
// text, so the messages go out one by one. The first failure ends the run, and the rows before it
// have already been sent.
void TfrmMemberByCredit::btnMassSMSClick()
{
    if (m_page.isEmpty())
        return;
    const int count = m_page.rowCount();
    // Optional, so that the notice first appears after a successful send and can be closed before
    // a message box opens.
    std::optional<TDM_Member::Wait> wait;
    for (int row = 0; row < count; ++row) {
        // SendToCurrent and SMSText read the record at the cursor, so it has to move first.
        m_page.moveTo(row);
        QString outcome;
        if (!SendToCurrent(false, outcome)) {
            wait.reset();
            MessageService::information(QStringLiteral("短信群发失败: ") + outcome, MessageService::hintCaption(), this);
            return;
        }
        // Counts the messages already sent: after row 0 of 5 it shows (1/5).
        const QString text = QStringLiteral("正在群发短信, 请稍等... (%1/%2)").arg(row + 1).arg(count);
        if (wait)
            wait->text(text);
        else
            wait.emplace(m_s.member, text);
    }
    wait.reset();
    MessageService::information(QStringLiteral("短信群发完成!"), MessageService::hintCaption(), this);
}

void TfrmMemberByCredit::btnCreditClick()
{
    // Repayment needs a stored member, so an ID of 0 or less is ignored just like an empty page.
    if (m_page.isEmpty() || m_page.asInteger(QStringLiteral("ID")) <= 0)
        return;
    TfrmMemberList::OpenCreditRepayment(m_s, m_page.asInteger(QStringLiteral("ID")),
                                        m_page.asString(QStringLiteral("Name")), this);
}

} // namespace quellix
