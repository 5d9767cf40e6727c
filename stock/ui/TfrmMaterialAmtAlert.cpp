/*
 * Lists the products that are short of stock and sends text messages about them. The constructor
 * turns the query list into a report and adds two send buttons; Prepare sets the columns and the
 * statement. Both send methods build their text from the rows now loaded and pass it to the
 * services, which show the editor and do the sending.
 */
#include "TfrmMaterialAmtAlert.h"

#include "IStockFormServices.h"
#include "StockForms.h"
#include "core/gui/MessageService.h"
#include "stock/MaterialReports.h"

#include <QToolBar>
#include <QToolButton>

namespace quellix {

TfrmMaterialAmtAlert::TfrmMaterialAmtAlert(IQuerySource &source, IStockFormServices *services, QString alertTel,
                                           QWidget *parent)
    : TfQueryList(source, parent), m_services(services), m_alertTel(std::move(alertTel))
{
    StockForms::AsReport(*this);
    // The bar is made by the base class and is used without a check, so the base constructor has
    // to have built it by now.
    QToolBar *bar = findChild<QToolBar *>();
    btnSendOne = new QToolButton(bar);
    btnSendOne->setText(QStringLiteral("单一产品发短信"));
    btnSendAll = new QToolButton(bar);
    btnSendAll->setText(QStringLiteral("报警产品发短信"));
    // Each button goes in before the last action of the bar, which is looked up again for the
    // second one. From A, B, Last the bar becomes A, B, One, All, Last, so the last action keeps
    // its place.
    bar->insertWidget(bar->actions().value(bar->actions().size() - 1), btnSendOne);
    bar->insertWidget(bar->actions().value(bar->actions().size() - 1), btnSendAll);
    connect(btnSendOne, &QToolButton::clicked, this, [this] { SendOne(); });
    connect(btnSendAll, &QToolButton::clicked, this, [this] { SendAll(); });
}

void TfrmMaterialAmtAlert::Prepare(bool openFind, bool loadAtOnce)
{
    using T = FieldType;
    QList<TQueryField> f{StockForms::Field("intID", T::Integer, "", false),
                         StockForms::Field("vhrCode", T::String, "编码"),
                         StockForms::Field("vhrName", T::String, "名称"),
                         StockForms::Field("vhrType", T::String, "分类"),
                         StockForms::Field("decTotalAmount", T::Float, "库存量", true, 1),
                         StockForms::Field("decLowerLimit", T::Float, "下限", true, 1),
                         StockForms::Field("vhrSpec", T::String, "规格"),
                         StockForms::Field("vhrModel", T::String, "型号"),
                         StockForms::Field("vhrProducingArea", T::String, "产地")};
    // Both number columns are marked for a total here, so going by the tag reaches the same
    // columns as going by type. A number column added without the mark would stay unformatted.
    for (TQueryField &field : f)
        if (field.tag == 1)
            field.displayFormat = QStringLiteral("#,##0.00");
    TfQueryList::Prepare(QStringLiteral("库存报警"), MaterialReports::AmtAlertSql(), QString(), f, openFind, loadAtOnce);
}

void TfrmMaterialAmtAlert::Execute(IQuerySource &source, IStockFormServices *services, const QString &alertTel, bool openFind,
                                   bool loadAtOnce, QWidget *parent)
{
    TfrmMaterialAmtAlert report(source, services, alertTel, parent);
    report.Prepare(openFind, loadAtOnce);
    report.exec();
}

void TfrmMaterialAmtAlert::SendOne()
{
    // Without loaded rows there is nothing to write about, and the window may be opened without
    // services; in both cases the button does nothing.
    if (!Data().isActive() || Data().isEmpty() || !m_services)
        return;
    m_services->SendSMS({m_alertTel}, MaterialReports::AlertOneText(Data(), m_services->ShopName()), this);
}

void TfrmMaterialAmtAlert::SendAll()
{
    if (!Data().isActive() || Data().isEmpty() || !m_services)
        return;
    // The whole data set goes into one text for the one number, so this is a single message
    // request and not one for each product.
    m_services->SendSMS({m_alertTel}, MaterialReports::AlertAllText(Data(), m_services->ShopName()), this);
}

} // namespace quellix
