/*
 * Shows a modal report of card types with their card counts and remaining amounts. The constructor
 * only lays out the columns and their formatters; the first show event starts the query, which
 * stamps the time, fetches the rows through the member module and fills the grid. A failed or
 * unusable result leaves the grid empty. ExecuteQuery is public and can be called again to refresh
 * the figures.
 */
#include "TfrmRB_CardTypeSum.h"

#include "CardTotalsGrid.h"

#include "core/sys/IRunContext.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A code outside 1 to 3, or a value that is no number, gives an empty cell.
QString saleTypeText(const QVariant &value)
{
    switch (value.toInt()) {
    case 1:
        return QStringLiteral("金额");
    case 2:
        return QStringLiteral("次卡");
    case 3:
        return QStringLiteral("套餐卡");
    default:
        return QString();
    }
}

QString sumWithN(double value) { return Format(QStringLiteral("%n"), {value}); }

} // namespace

TfrmRB_CardTypeSum::TfrmRB_CardTypeSum(const CardTypeServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("frmRB_CardTypeSum"));
    setWindowTitle(QStringLiteral("卡类型统计表"));
    auto *title = new QLabel(QStringLiteral("卡类型统计表"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    m_makeDate = new QLabel(this);
    m_makeDate->setObjectName(QStringLiteral("lblMakeDate"));
    m_makeDate->setAlignment(Qt::AlignRight);
    m_grid = new CardTotalsGrid(this);
    m_grid->setObjectName(QStringLiteral("gridCardTypeSum"));
    // Builds a cell formatter around one pattern. The pattern is captured as a QString of its own,
    // so the formatter stays valid after this call; with "#,##0.00", 1234.5 is shown as 1,234.50.
    const auto fixed = [](const char *format) {
        return [f = QString::fromLatin1(format)](const QVariant &v) { return FormatFloat(f, v.toDouble()); };
    };
    m_grid->SetColumns({{QStringLiteral("vhrCode"), QStringLiteral("卡类型编码"), {}, {}},
                        {QStringLiteral("vhrName"), QStringLiteral("卡类型"), {}, {}},
                        {QStringLiteral("intSaleType"), QStringLiteral("消费方式"), saleTypeText, {}},
                        {QStringLiteral("intCardCount"), QStringLiteral("有效卡数"), {}, sumWithN},
                        {QStringLiteral("decSurplus"), QStringLiteral("剩余金额"), fixed("#,##0.00"), sumWithN},
                        {QStringLiteral("decTimeSurplus"), QStringLiteral("剩余次数"), fixed("#,##0"), sumWithN},
                        {QStringLiteral("decFUNDMoney"), QStringLiteral("存款剩余"), fixed("#,##0.00"), {}, true}},
                       1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_makeDate);
    layout->addWidget(m_grid, 1);
    layout->addLayout(CardTotalsGrid::CloseButtonRow(this));
    resize(720, 460);
}

void TfrmRB_CardTypeSum::ShowCardTypeSum(const CardTypeServices &services, QWidget *parent)
{
    TfrmRB_CardTypeSum report(services, parent);
    report.exec();
}

void TfrmRB_CardTypeSum::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // exchange sets the flag and returns its old value, so showing the dialog again does not
    // repeat the query. The flag is set before the query starts, so a show event arriving during
    // it starts no second one.
    if (!std::exchange(m_queried, true))
        ExecuteQuery();
}

void TfrmRB_CardTypeSum::ExecuteQuery()
{
    m_makeDate->setText(m_s.context.GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The member module shows a refusal's cause itself; the report stays empty.
    try {
        m_s.member.GetCardTypeInfoSet(m_rows);
    } catch (const Exception &e) {
        // The wait cursor is restored before the message box opens, so the user does not answer it
        // under a busy cursor.
        QApplication::restoreOverrideCursor();
        m_grid->Clear();
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    QApplication::restoreOverrideCursor();
    // A result without fields, or without the type's name column, is not a usable report; the grid
    // is cleared so that no rows of an earlier query remain.
    if (m_rows.fieldCount() == 0 || !m_rows.hasField(QStringLiteral("vhrName"))) {
        m_grid->Clear();
        return;
    }
    m_grid->Fill(m_rows, true);
}

} // namespace quellix
