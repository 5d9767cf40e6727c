/*
 * Adds the stock settings to the settings form, first on the stock page and then on the reminder
 * page. Each row joins a control name and a caption to one constant of MaterialSettings, and that
 * constant decides which setting the row edits. At selects the page for the adds that follow it,
 * so a row moved across the second call changes page.
 */
#include "MaterialSettingRows.h"

#include "MaterialSettings.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void MaterialSettingRows::AddSettingRows(SettingRows &m)
{
    namespace T = MaterialSettings;
    m.At(SettingPages::PageStock, 100);
    m.add(m.rowCheck(QStringLiteral("C_BuyInPriceFromCost"), QStringLiteral("采购入库时,单价默认为成本价(产品项目信息)"), T::BuyInPriceFromCost));
    // Ticked means that products with zero stock may not go out, although the name reads the other
    // way round. The setting's default is "1".
    m.add(m.rowCheck(QStringLiteral("IsMaterialOutOfZero"), QStringLiteral("产品出库时,不允许零库存的产品出库"), T::IsMaterialOutOfZero));
    m.add(m.rowCheck(QStringLiteral("C_SaleOutAmountFromStock"), QStringLiteral("销售出库时,在数量上显示库存量"), T::OutAmountFromStock));
    m.add(m.rowCheck(QStringLiteral("C_IsUpdateProductStock"), QStringLiteral("是否上传产品库存量"), T::IsUpdateProductStock));
    m.add(m.rowCheck(QStringLiteral("C_Material_InOut_Category_Day_AutoUpLoad"), QStringLiteral("是否自动上传产品入出库汇总数据"), T::InOut_Day_AutoUpLoad));
    m.add(m.rowCheck(QStringLiteral("C_CanAllotConfirmChangePrice"), QStringLiteral("调拨到本店的调拨单确认时,是否可以更改调入价格"),
                   T::CanAllotConfirmChangePrice));
    // The setting is coded as a number, so the order of these texts carries meaning: reordering
    // them would change what an already stored choice stands for.
    m.add(m.rowChoice(QStringLiteral("C_AmountDiffNotValueMode"), QStringLiteral("库存盘点审核时,差异数量为0的处理方式："), T::AmountDiffNotValueMode,
                    SettingRows::Numbered({QStringLiteral("提示"), QStringLiteral("删除明细"), QStringLiteral("忽略")}), 0));
    m.add(m.rowText(QStringLiteral("C_BillDefaultRemark"), QStringLiteral("入出库单据的备注："), T::BillDefaultRemark, 255));
    m.add(m.rowCheck(QStringLiteral("C_MaterialBillDateIsReadOnly"), QStringLiteral("设置库存管理的单据日期为只读"), T::MaterialBillDateIsReadOnly));

    // Reminders: the stock alarm's SMS number.
    m.At(SettingPages::PageRemind, 103);
    m.add(m.rowText(QStringLiteral("C_AmtAlertSMSTel"), QStringLiteral("库存报警发送短信号码："), T::AmtAlertSMSTel));
}

} // namespace quellix
