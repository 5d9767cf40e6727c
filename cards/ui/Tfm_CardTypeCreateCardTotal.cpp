/*
 * Asks the server for the cards opened per card type in a period, adds up men and women in each
 * row and shows the table. The dialog moves between two states: with no result the fetch button is
 * enabled, and after a successful fetch it is disabled until the range changes. A range change
 * goes through closeResult, which drops the rows, so an old result does not stay under a new
 * period.
 */
#include "Tfm_CardTypeCreateCardTotal.h"

#include "CardTotalsGrid.h"
#include "core/gui/Tfrm_DateRangePanel.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString countSum(double value) { return QString::number(qRound64(value)); }

} // namespace

Tfm_CardTypeCreateCardTotal::Tfm_CardTypeCreateCardTotal(const CardTypeServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmCardTypeCreateCardTotal"));
    setWindowTitle(QStringLiteral("卡类型办卡汇总"));
    ICardTypeShop *shop = &m_s.shop;
    // The panel gets a function instead of a date, so the shop is asked for its business date
    // whenever the panel calls it.
    m_range = new Tfrm_DateRangePanel([shop] { return shop->BusinessDate(); }, this);
    m_fetch = new QPushButton(QStringLiteral("提取结果"), this);
    m_fetch->setObjectName(QStringLiteral("btnFetch"));
    m_fetch->setAutoDefault(false);
    m_grid = new CardTotalsGrid(this);
    m_grid->setObjectName(QStringLiteral("gridCreateCardTotal"));
    m_grid->SetColumns({{QString(), QStringLiteral("序号"), {}, {}},
                        {QStringLiteral("vhrCardTypeCode"), QStringLiteral("卡类型编号"), {}, {}},
                        {QStringLiteral("vhrCardTypeName"), QStringLiteral("卡类型名称"), {}, {}},
                        {QStringLiteral("intCardCount_M"), QStringLiteral("办卡数|男客"), {}, countSum},
                        {QStringLiteral("intCardCount_F"), QStringLiteral("办卡数|女客"), {}, countSum},
                        {QStringLiteral("intCardCount"), QStringLiteral("办卡数|总数"), {}, countSum}});
    // These names must match the grid's column fields above and the names used in FetchResult.
    m_rows.addField(QStringLiteral("vhrCardTypeCode"), FieldType::String, 50);
    m_rows.addField(QStringLiteral("vhrCardTypeName"), FieldType::String, 50);
    m_rows.addField(QStringLiteral("intCardCount_M"), FieldType::Integer);
    m_rows.addField(QStringLiteral("intCardCount_F"), FieldType::Integer);
    m_rows.addField(QStringLiteral("intCardCount"), FieldType::Integer);

    connect(m_fetch, &QPushButton::clicked, this, [this] {
        // FetchResult reports failures by raising, and an exception must not escape from a slot
        // into Qt's event loop.
        try {
            FetchResult();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
    auto *top = new QHBoxLayout;
    top->addWidget(m_range, 1);
    top->addWidget(m_fetch);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(CardTotalsGrid::CloseButtonRow(this));
    resize(760, 480);

    m_range->InitRange();
    m_range->RefDate()->setDate(shop ? shop->BusinessDate() : QDate());
    m_range->Choose(DateRangePeriod::Day);
    // Hooked up last, so the initial range settings above do not call it; the direct call below
    // sets the starting state.
    m_range->OnChange = [this] { closeResult(); };
    closeResult();
}

void Tfm_CardTypeCreateCardTotal::ShowCardTypeCreateCardTotal(const CardTypeServices &services, QWidget *parent)
{
    Tfm_CardTypeCreateCardTotal dialog(services, parent);
    dialog.exec();
}

// Rows and grid are emptied together, and the button is enabled again because the current range
// has no result yet.
void Tfm_CardTypeCreateCardTotal::closeResult()
{
    m_rows.close();
    m_grid->Clear();
    m_fetch->setEnabled(true);
}

QString Tfm_CardTypeCreateCardTotal::RequestParams() const
{
    QString params;
    // For all time neither bound is set and the parameter string stays empty.
    if (!m_range->IsAllTime()) {
        // The server reads a half-open range: up to the day after the end.
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        Tvx_StrTools::SetParamValue(params, QStringLiteral("SDate"),
                                    m_range->GetStartDate().startOfDay().toString(format));
        // A range of only the 5th sends the 5th at 00:00:00 as start and the 6th at 00:00:00 as
        // end, so the whole last day is covered.
        Tvx_StrTools::SetParamValue(params, QStringLiteral("EDate"),
                                    m_range->GetEndDate().addDays(1).startOfDay().toString(format));
    }
    return params;
}

void Tfm_CardTypeCreateCardTotal::FetchResult()
{
    QDomDocument reply;
    QString failure;
    const int outcome = m_s.server.CallWaiting(QStringLiteral("cardtype_daterangecreatecardtotal"), RequestParams(),
                                        QStringLiteral("从服务端提取指定时段卡类型办卡汇总"), reply, failure);
    // Outcome 2 carries the server's text, 1 is success, and any other value is treated as ended
    // by the user. Both errors leave before m_rows is loaded, so the table and the button stay as
    // they were.
    if (outcome == 2)
        throw Exception(failure);
    if (outcome != 1)
        throw Exception(QStringLiteral("操作被人工终止"));
    CardTotalsGrid::LoadReplyRows(reply, m_rows);
    for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
        m_rows.edit();
        // The total is computed here for each row: 3 men and 4 women give 7.
        m_rows.setValue(QStringLiteral("intCardCount"), m_rows.asInteger(QStringLiteral("intCardCount_M"))
                                                            + m_rows.asInteger(QStringLiteral("intCardCount_F")));
        m_rows.post();
    }
    m_grid->Fill(m_rows, m_rows.rowCount() >= 2);
    // The result now matches the range, so fetching stays off until closeResult enables it.
    m_fetch->setEnabled(false);
}

} // namespace quellix
