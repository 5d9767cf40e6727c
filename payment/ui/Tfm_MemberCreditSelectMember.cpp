/*
 * Lets the user page through members, narrowed by one search key if wanted, and returns the id of
 * the one picked, or 0. Start runs once, shortly after the dialog is shown, and loads the first
 * page; searching and the page buttons also go through LoadPage. That method fills m_page and the
 * grid together, row for row, and ChooseMember and ShowAccount depend on this match to read the
 * ID, which the grid does not show.
 */
#include "Tfm_MemberCreditSelectMember.h"

#include "Tfm_MemberCreditAccountDetails.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The look-up key of each search kind, in the combo's order.
const char *const kMemberLookUpKeys[] = {"PYCode", "MobilePhone", "MemberName"};

// Flat with a hand cursor, so the page buttons read like links beneath the grid.
QPushButton *pageButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

Tfm_MemberCreditSelectMember::Tfm_MemberCreditSelectMember(const PayFormServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setWindowTitle(QStringLiteral("会员挂帐选择会员"));
    resize(620, 460);
    auto *layout = new QVBoxLayout(this);
    auto *searchRow = new QHBoxLayout;
    m_kind = new QComboBox;
    m_search = new QLineEdit;
    auto *search = new QPushButton(QStringLiteral("搜索"));
    searchRow->addWidget(new QLabel(QStringLiteral("搜索方式")));
    searchRow->addWidget(m_kind);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(search);
    layout->addLayout(searchRow);

    m_grid = new QTableWidget(0, 4);
    // A band title over its columns reads as two lines, as in the account's details.
    QStringList titles{QStringLiteral("编号"), QStringLiteral("会员信息|姓名"), QStringLiteral("会员信息|拼音简码"),
                       QStringLiteral("会员信息|手机号码")};
    for (QString &title : titles)
        title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, so the current row is the member that the buttons below act on.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto *pageRow = new QHBoxLayout;
    m_first = pageButton(QStringLiteral("首页"));
    m_previous = pageButton(QStringLiteral("上页"));
    m_next = pageButton(QStringLiteral("下页"));
    m_last = pageButton(QStringLiteral("尾页"));
    m_pageLabel = new QLabel;
    pageRow->addWidget(m_first);
    pageRow->addWidget(m_previous);
    pageRow->addWidget(m_next);
    pageRow->addWidget(m_last);
    pageRow->addWidget(new QLabel(QStringLiteral("页次：")));
    pageRow->addWidget(m_pageLabel);
    pageRow->addStretch();
    layout->addLayout(pageRow);

    auto *buttons = new QHBoxLayout;
    m_fingerprint = new QPushButton(QStringLiteral("会员指纹"));
    m_account = new QPushButton(QStringLiteral("账户明细"));
    m_choose = new QPushButton(QStringLiteral("选择会员"));
    auto *close = new QPushButton(QStringLiteral("关闭"));
    buttons->addWidget(m_fingerprint);
    buttons->addStretch();
    buttons->addWidget(m_account);
    buttons->addWidget(m_choose);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Hidden until Start has asked whether a search by fingerprint is possible.
    m_fingerprint->hide();
    // Both need a row to act on; LoadPage turns them on once the grid has one.
    m_choose->setEnabled(false);
    m_account->setEnabled(false);

    connect(search, &QPushButton::clicked, this, &Tfm_MemberCreditSelectMember::Search);
    connect(m_kind, &QComboBox::activated, this, &Tfm_MemberCreditSelectMember::SetSearchKind);
    connect(m_first, &QPushButton::clicked, this, [this] { LoadPage(0); });
    connect(m_previous, &QPushButton::clicked, this, [this] { LoadPage(m_pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { LoadPage(m_pageIndex + 1); });
    // With no pages this asks for -1, which LoadPage raises to 0.
    connect(m_last, &QPushButton::clicked, this, [this] { LoadPage(m_pageCount - 1); });
    connect(m_choose, &QPushButton::clicked, this, &Tfm_MemberCreditSelectMember::ChooseMember);
    // A double click picks the member just as the button does, and follows the button's enabled
    // state.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_choose->isEnabled())
            ChooseMember();
    });
    connect(m_account, &QPushButton::clicked, this, &Tfm_MemberCreditSelectMember::ShowAccount);
    connect(m_fingerprint, &QPushButton::clicked, this, [this] {
        // A fingerprint match closes the dialog with that member, whatever the grid shows. An id
        // of 0 or below leaves it open for another try.
        runStep([this] {
            const int member = m_s.members.MemberByFingerprint(this);
            if (member > 0) {
                m_chosen = member;
                accept();
            }
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The first load waits for a timer so that the window can appear before the service is asked.
// Shown twice within the delay, two timers may be pending; Start lets the second one pass.
void Tfm_MemberCreditSelectMember::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started)
        QTimer::singleShot(50, this, &Tfm_MemberCreditSelectMember::Start);
}

// Runs a step and shows its Exception as a message, since one thrown out of a slot must not travel
// through Qt's event loop. The caller carries on afterwards, so whatever follows a runStep has to
// cope with a step that stopped halfway.
void Tfm_MemberCreditSelectMember::runStep(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

void Tfm_MemberCreditSelectMember::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_fingerprint->setVisible(m_s.members.CanFindByFingerprint());
    // The entries have to stay in the order of kMemberLookUpKeys, because LookUp uses the combo's
    // index to pick the key.
    m_kind->addItems({QStringLiteral("拼音简码"), QStringLiteral("手机号码"), QStringLiteral("会员姓名")});
    m_kind->setCurrentIndex(0);
    LoadPage(0);
}

// Text typed for one kind makes no sense for another, so it is cleared. The grid keeps its page
// until the next search.
void Tfm_MemberCreditSelectMember::SetSearchKind(int kind)
{
    if (!m_started)
        return;
    m_kind->setCurrentIndex(kind);
    m_search->clear();
}

// Builds the condition sent with both the count and the page. Blank text gives an empty condition,
// and entry 1 of the combo puts the text under MobilePhone. The bound on the index covers a combo
// without a selection, whose index is -1.
QString Tfm_MemberCreditSelectMember::LookUp() const
{
    const QString text = m_search->text().trimmed();
    const int kind = qBound(0, m_kind->currentIndex(), 2);
    QString lookUp;
    // Through the parameter writer, so a typed ";" or "=" stays part of the
    // value and cannot add a condition of its own.
    if (!text.isEmpty())
        Tvx_StrTools::SetParamValue(lookUp, QString::fromLatin1(kMemberLookUpKeys[kind]), text);
    return lookUp;
}

void Tfm_MemberCreditSelectMember::Search() { LoadPage(0); }

// Counts the matches, fetches one page and rebuilds the grid. The condition is read from the
// search field on each call, so text changed since the last search also applies when turning
// pages.
void Tfm_MemberCreditSelectMember::LoadPage(int pageIndex)
{
    runStep([&] {
        const QString lookUp = LookUp();
        const int total = m_s.members.MemberTotal(lookUp);
        // Division rounded up: were PageSize 20, 41 members would give (41 + 19) / 20 = 3 pages.
        // Without matches there are 0 pages, no page is requested and the grid ends up empty.
        const int pageCount = total > 0 ? (total + PageSize - 1) / PageSize : 0;
        const int index = qMax(0, pageIndex);
        QString xml;
        if (pageCount > 0)
            xml = m_s.members.MemberPage(lookUp, index * PageSize, PageSize);
        // Only a page that came back replaces the one shown.
        m_pageIndex = index;
        m_pageCount = pageCount;
        // The old rows and field definitions go before the reply defines its own; after a reply
        // without a record set m_page stays closed.
        m_page.close();
        m_page.clearFields();
        m_grid->setRowCount(0);
        if (!xml.isEmpty()) {
            const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
            // The rows' element ("Rows") holds the record set; its name is
            // not relied on, as with every member reply.
            const QDomElement set =
                doc.documentElement().firstChildElement().firstChildElement(QStringLiteral("RecordSet"));
            if (!set.isNull()) {
                Tvx_XMLTools::DefineFieldsFromXml(set, m_page);
                Tvx_XMLTools::LoadDataSetFromXml(set, m_page);
            }
        }
        const QStringList fields{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("vhrShortCode"),
                                 QStringLiteral("MobilePhone")};
        // A closed m_page adds no rows, and a field the reply lacks leaves its cell empty.
        for (int row = 0; m_page.isActive() && row < m_page.rowCount(); ++row) {
            m_grid->insertRow(row);
            for (int c = 0; c < fields.size(); ++c) {
                const int f = m_page.fieldIndex(fields.at(c));
                m_grid->setItem(row, c, new QTableWidgetItem(f >= 0 ? m_page.valueAt(row, f).toString() : QString()));
            }
        }
        // The first row is preselected, so a member can be chosen without a click in the grid.
        if (m_grid->rowCount() > 0)
            m_grid->selectRow(0);
    });
    // This runs after a failed step too. It reads the grid and the stored page numbers, so after a
    // failed request the buttons still fit the page left on screen.
    const bool rows = m_grid->rowCount() > 0;
    m_choose->setEnabled(rows);
    m_account->setEnabled(rows);
    m_first->setEnabled(m_pageIndex > 0);
    m_previous->setEnabled(m_pageIndex > 0);
    // The index counts from 0 and the label from 1: index 2 of 5 pages shows "3 / 5", and as 3 < 5
    // the next and last buttons stay on.
    m_next->setEnabled(m_pageIndex + 1 < m_pageCount);
    m_last->setEnabled(m_pageIndex + 1 < m_pageCount);
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_pageIndex + 1).arg(m_pageCount));
}

// The id comes from m_page at the grid's current row. With no row or no ID field nothing is chosen
// and the dialog stays open.
void Tfm_MemberCreditSelectMember::ChooseMember()
{
    const int row = m_grid->currentRow();
    const int f = m_page.isActive() ? m_page.fieldIndex(QStringLiteral("ID")) : -1;
    if (row < 0 || f < 0)
        return;
    m_chosen = m_page.valueAt(row, f).toInt();
    accept();
}

// Opens the account for viewing: with canRepay false there is no repayment to report or print, so
// the notice is empty and the print flag is a local that is discarded.
void Tfm_MemberCreditSelectMember::ShowAccount()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_page.isActive())
        return;
    const int member = m_page.valueAt(row, m_page.fieldIndex(QStringLiteral("ID"))).toInt();
    const QString name = m_page.valueAt(row, m_page.fieldIndex(QStringLiteral("Name"))).toString();
    bool print = false;
    runStep([&] { Tfm_MemberCreditAccountDetails::Execute(m_s, member, print, name, {}, false, this); });
}

// 0 stands for no member, so callers have to test for it; the chosen id is read only after the
// dialog was accepted.
int Tfm_MemberCreditSelectMember::Execute(const PayFormServices &services, QWidget *parent)
{
    Tfm_MemberCreditSelectMember dialog(services, parent);
    dialog.exec();
    return dialog.result() == QDialog::Accepted ? dialog.Chosen() : 0;
}

} // namespace quellix
