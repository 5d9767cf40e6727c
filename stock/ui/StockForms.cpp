#include "StockForms.h"

#include "core/gui/MessageService.h"
#include "shell/TdmSystemWin.h"
#include "stock/TDM_Material.h"

namespace quellix {

namespace {

struct StockListReportKind
{
    int functionId;
    const char *title;
    bool lines;          // one row per bill line, else one per bill with sums
    int billType;
    const char *owner;   // captions of the counter-party and the employee
    const char *employee;
};

const StockListReportKind kStockListReports[] = {
    {411, "采购入库明细表", true, 1, "供货商", "采购员"},
    {412, "采购入库统计表", false, 1, "供货商", "采购员"},
    {413, "盘盈入库明细表", true, 3, "盘点人", "经办人"},
    {414, "盘盈入库统计表", false, 3, "盘点人", "经办人"},
    {415, "顾客退货入库明细表", true, 5, "顾客", "经办人"},
    {416, "顾客退货入库统计表", false, 5, "顾客", "经办人"},
    {417, "销售出库明细表", true, 2, "顾客", "销售员"},
    {418, "销售出库统计表", false, 2, "顾客", "销售员"},
    {419, "盘亏出库明细表", true, 4, "盘点人", "经办人"},
    {420, "盘亏出库统计表", false, 4, "盘点人", "经办人"},
    {421, "退货供应商出库明细表", true, 6, "供应商", "经办人"},
    {422, "退货供应商出库统计表", false, 6, "供应商", "经办人"},
    {426, "领用出库明细表", true, 7, "领用人", "经办人"},
    {427, "领用出库统计表", false, 7, "领用人", "经办人"},
};

TQueryField stockListField(const char *name, FieldType type, const char *title, bool visible = true, int sum = 0)
{
    TQueryField f;
    f.field.name = QString::fromLatin1(name);
    f.field.type = type;
    f.field.displayLabel = QString::fromUtf8(title);
    f.field.visible = visible;
    f.tag = sum;
    if (type == FieldType::Float)
        f.alignment = Qt::AlignRight;
    return f;
}

} // namespace

bool StockForms::GetListReport(int functionId, ListReport &report)
{
    const StockListReportKind *kind = nullptr;
    for (const StockListReportKind &k : kStockListReports)
        if (k.functionId == functionId)
            kind = &k;
    if (!kind)
        return false;
    using T = FieldType;
    report.title = QString::fromUtf8(kind->title);
    report.condition = QStringLiteral(" (intBillType=%1) ").arg(kind->billType);
    QList<TQueryField> &f = report.fields;
    f.clear();
    f << stockListField("intID", T::Integer, "", false) << stockListField("intBillType", T::Integer, "", false)
      << stockListField("vhrBillCode", T::String, "单据号") << stockListField("dtmBillDate", T::DateTime, "单据日期");
    f.last().displayFormat = QStringLiteral("yyyy年mm月dd日");
    f.last().displayWidth = 120;
    if (kind->lines) {
        report.sql = TDM_Material::EntryFindSql();
        f << stockListField("vhrMaterialCode", T::String, "产品编码") << stockListField("vhrMaterialName", T::String, "产品名称")
          << stockListField("vhrMaterialType", T::String, "分类") << stockListField("vhrUnitName", T::String, "单位")
          << stockListField("decAmount", T::Float, "数量", true, 1) << stockListField("decPrice", T::Float, "单价")
          << stockListField("decTotal", T::Float, "金额", true, 1) << stockListField("vhrSpec", T::String, "规格")
          << stockListField("vhrModel", T::String, "型号");
    } else {
        report.sql = TDM_Material::TotalFindSql();
        // Cost and profit only on the sales' statistics.
        const bool costs = functionId == 418;
        f << stockListField("decAmount", T::Float, "数量", true, 1) << stockListField("decTotal", T::Float, "金额", true, 1)
          << stockListField("CostMoney", T::Float, "成本", costs, 1) << stockListField("ProfitMoney", T::Float, "利润", costs, 1);
    }
    f << stockListField("vhrCustomOwnerName", T::String, kind->owner)
      << stockListField("vhrCustomEmployeeName", T::String, kind->employee)
      << stockListField("intAccountYear", T::Integer, "年份") << stockListField("intAccountPeriod", T::Integer, "月份")
      << stockListField("vhrCreateMan", T::String, "制单人") << stockListField("vhrEditMan", T::String, "修改人")
      << stockListField("dtmEditDT", T::DateTime, "修改日期") << stockListField("vhrAuditMan", T::String, "审核人");
    f[f.size() - 2].displayWidth = 140;
    return true;
}

void StockForms::ShowListReport(DbConnection &db, int functionId, QWidget *parent)
{
    ListReport report;
    if (!GetListReport(functionId, report))
        return;
    TfQueryList list(db, parent);
    list.ShowQuery(report.title, report.sql, report.condition, report.fields, true, false);
}

bool StockForms::UploadAllStock(TDM_Material &material, const std::function<void()> &queueAllStock, QString &message,
                                QWidget *parent)
{
    message.clear();
    if (!material.GetIsUpdateProductStock()) {
        message = QStringLiteral("没有在系统运行参数中设置");
        return false;
    }
    if (MessageService::question(QStringLiteral("确定要上传本地所有库存吗?"), MessageService::hintCaption(),
                                 MessageService::Buttons::OkCancel, parent)
        != MessageService::Answer::Ok)
        return true;
    queueAllStock();
    message = QStringLiteral("所有库存上传完成");
    return true;
}

void StockForms::Register(TdmSystemWin &systemWin, DbConnection &db, TDM_Material &material,
                          std::function<void()> queueAllStock)
{
    for (const StockListReportKind &k : kStockListReports)
        systemWin.RegisterFunction(k.functionId, [&db, id = k.functionId](FunctionCall &call) {
            ShowListReport(db, id, call.parent);
            return true;
        });
    systemWin.RegisterFunction(
        429,
        [&material, queue = std::move(queueAllStock)](FunctionCall &call) {
            return UploadAllStock(material, queue, call.message, call.parent);
        },
        TdmSystemWin::Kind::Command);
}

} // namespace quellix
