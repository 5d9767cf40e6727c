/*
 * Shows the times left on package cards per time item, with their account value and paid money, as
 * one modal dialog. FetchData sends the as-of date to the server, loads the reply into m_rows and
 * passes it to ApplyCategoryFilter, which fills the grid. m_resultOpen tells whether m_rows holds
 * a result, and the filter does nothing without one. After a successful fetch the fetch button
 * stays disabled until a change of date runs closeResult, so the rows shown belong to the date
 * shown.
 */
#include "Tfm_AvailableCardTimeBalanceTotal.h"

#include "CardTotalsGrid.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The mask has no padding zeros, so 12.5 appears as "12.5" and not "12.50". It serves the cells,
// through the lambda in the constructor, and is also passed directly for plain doubles.
QString amountText(double value) { return FormatFloat(QStringLiteral("#.##"), value); }

} // namespace

Tfm_AvailableCardTimeBalanceTotal::Tfm_AvailableCardTimeBalanceTotal(const CardTypeServices &services,
                                                                     QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmAvailableCardTimeBalanceTotal"));
    setWindowTitle(QStringLiteral("套餐卡计次项目剩余汇总表"));
    // Kept apart from the date edit, because RequestParams compares the user's choice with this
    // day even after the edit has moved on.
    m_openingDate = m_s.shop.BusinessDate();
    m_refDate = new QDateEdit(m_openingDate, this);
    m_refDate->setObjectName(QStringLiteral("dtpRefDate"));
    m_refDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_refDate->setCalendarPopup(true);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cmbItemCate"));
    // The data value 0 stands for no filter in ApplyCategoryFilter. It is added before the signal
    // is connected, so it triggers nothing.
    m_category->addItem(QStringLiteral("全部"), 0);
    m_fetch = new QPushButton(QStringLiteral("提取数据"), this);
    m_fetch->setObjectName(QStringLiteral("btnFetch"));
    m_fetch->setAutoDefault(false);
    m_grid = new CardTotalsGrid(this);
    m_grid->setObjectName(QStringLiteral("gridTimeBalance"));
    const auto amount = [](const QVariant &v) { return amountText(v.toDouble()); };
    m_grid->SetColumns({{QString(), QStringLiteral("序号"), {}, {}},
                        {QStringLiteral("vhrItemCateName"), QStringLiteral("计次项目种类"), {}, {}},
                        {QStringLiteral("vhrItemName"), QStringLiteral("计次项目"), {}, {}},
                        {QStringLiteral("decTime"), QStringLiteral("项目计次剩余|余次"), amount, amountText},
                        {QStringLiteral("decAccountMoney"), QStringLiteral("项目计次剩余|账户额"), amount, amountText},
                        {QStringLiteral("decFundMoney"), QStringLiteral("项目计次剩余|存款额"), amount, amountText}});
    // The names must match the grid columns above and the right-hand names in FetchData's mapping.
    // intItemCate has no column; the category filter reads it.
    m_rows.addField(QStringLiteral("intItemID"), FieldType::Integer);
    m_rows.addField(QStringLiteral("intItemCate"), FieldType::Integer);
    m_rows.addField(QStringLiteral("vhrItemCateName"), FieldType::String, 50);
    m_rows.addField(QStringLiteral("vhrItemName"), FieldType::String, 50);
    m_rows.addField(QStringLiteral("decTime"), FieldType::Float);
    m_rows.addField(QStringLiteral("decAccountMoney"), FieldType::Float);
    m_rows.addField(QStringLiteral("decFundMoney"), FieldType::Float);

    connect(m_fetch, &QPushButton::clicked, this, &Tfm_AvailableCardTimeBalanceTotal::FetchData);
    connect(m_refDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { ApplyCategoryFilter(); });
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("截至日期"), this));
    top->addWidget(m_refDate);
    top->addWidget(m_fetch);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("项目分类"), this));
    top->addWidget(m_category, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(CardTotalsGrid::CloseButtonRow(this));
    resize(760, 480);

    loadCategories();
    // Sets the starting state: no rows, fetching possible, category choice locked.
    closeResult();
}

void Tfm_AvailableCardTimeBalanceTotal::ShowTimeBalanceTotal(const CardTypeServices &services, QWidget *parent)
{
    Tfm_AvailableCardTimeBalanceTotal dialog(services, parent);
    dialog.exec();
}

void Tfm_AvailableCardTimeBalanceTotal::loadCategories()
{
    // Without the categories the total is still usable, unfiltered.
    try {
        const QDomDocument reply = m_s.server.RemoteCall(QStringLiteral("card_availablecard_timeitemcateset"), QString());
        QString cause;
        // On a failed reply the combo keeps its single entry for all items, and
        // ApplyCategoryFilter then leaves it disabled.
        if (reply.isNull() || !Tvx_XMLTools::CheckResult(reply, cause))
            return;
        MemTable cates;
        cates.addField(QStringLiteral("intID"), FieldType::Integer);
        cates.addField(QStringLiteral("vhrItemCateName"), FieldType::String, 50);
        CardTotalsGrid::LoadReplyRows(reply, cates);
        for (cates.first(); !cates.eof(); cates.next())
            m_category->addItem(cates.asString(QStringLiteral("vhrItemCateName")), cates.asInteger(QStringLiteral("intID")));
    } catch (const Exception &) {
    }
}

// Drops the result and allows a new fetch. The chosen category is not reset, so the next result is
// filtered by it straight away.
void Tfm_AvailableCardTimeBalanceTotal::closeResult()
{
    m_resultOpen = false;
    m_rows.close();
    m_grid->Clear();
    m_fetch->setEnabled(true);
    m_category->setEnabled(false);
}

QString Tfm_AvailableCardTimeBalanceTotal::RequestParams() const
{
    QString params;
    // With an opening day of the 10th, choosing the 10th or the 12th sends that day at 00:00:00,
    // while the 9th leaves the parameters empty.
    if (m_refDate->date() >= m_openingDate)
        Tvx_StrTools::SetParamValue(params, QStringLiteral("RefDate"),
                                    m_refDate->date().startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return params;
}

void Tfm_AvailableCardTimeBalanceTotal::FetchData()
{
    m_grid->setUpdatesEnabled(false);
    try {
        QDomDocument reply;
        QString failure;
        // Outcome 1 goes on to load the reply, 2 shows the failure text, and the rest is reported
        // as stopped by the user. Without outcome 1 the fetch button stays as it was, so the user
        // can try again.
        const int outcome = m_s.server.CallWaiting(QStringLiteral("card_availablecard_timebalancetotal"), RequestParams(),
                                            QStringLiteral("从服务端提取全部计次剩余汇总结果"), reply, failure);
        if (outcome == 2) {
            MessageService::error(failure, MessageService::hintCaption(), this);
        } else if (outcome != 1) {
            MessageService::information(QStringLiteral("操作已被人工中断"), MessageService::hintCaption(), this);
        } else {
            // Pairs read as reply name = field name in m_rows.
            CardTotalsGrid::LoadReplyRows(
                    reply, m_rows,
                    {QStringLiteral("intID=intItemID"), QStringLiteral("vhrItemCate=vhrItemCateName"),
                     QStringLiteral("decTimeSurplus=decTime"), QStringLiteral("decAccountSurplus=decAccountMoney"),
                     QStringLiteral("decFundSurplus=decFundMoney")});
            // Cleared before counting, so that m_resultRows covers the whole result whichever
            // category is still chosen.
            m_rows.setFilter({});
            m_resultRows = m_rows.rowCount();
            // Must be set before ApplyCategoryFilter, which returns at once while no result is
            // open.
            m_resultOpen = true;
            m_fetch->setEnabled(false);
            ApplyCategoryFilter();
        }
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Reached after a caught Exception too; otherwise the grid would stay frozen.
    m_grid->setUpdatesEnabled(true);
}

// Narrows the loaded rows without asking the server again. With 5 rows loaded, a category matching
// none empties the grid but the combo stays enabled; with a single row loaded there is nothing to
// choose and it is disabled.
void Tfm_AvailableCardTimeBalanceTotal::ApplyCategoryFilter()
{
    if (!m_resultOpen)
        return;
    const int category = m_category->currentData().toInt();
    if (category == 0)
        m_rows.setFilter({});
    else
        m_rows.setFilter([category](const MemRow &row) {
            return row.value(QStringLiteral("intItemCate")).toInt() == category;
        });
    m_rows.first();
    m_grid->Fill(m_rows, true);
    // Judged on the whole result, so a category without rows can be left.
    m_category->setEnabled(m_category->count() > 1 && m_resultRows > 1);
}

} // namespace quellix
