/*
 * Passes the transfer screens' switches on to the stock module: reads go through GetFlag with a
 * MaterialSettings key, writes through the module's own setters, and no copy of a value is kept
 * here.
 */
#include "AllotSettings.h"

#include "stock/MaterialSettings.h"
#include "stock/TDM_Material.h"

namespace quellix {

bool AllotSettings::CanAllotConfirmChangePrice() const { return m_material.GetFlag(MaterialSettings::CanAllotConfirmChangePrice); }

bool AllotSettings::AfterAllotCompletedPrint() const { return m_material.GetFlag(MaterialSettings::AfterAllotCompletedPrint); }

void AllotSettings::SetAfterAllotCompletedPrint(bool on) { m_material.SetAfterAllotCompletedPrint(on); }

bool AllotSettings::ClearShopAllotPriceAfterAPC() const { return m_material.GetFlag(MaterialSettings::ClearShopAllotPriceAfterAPC); }

void AllotSettings::SetClearShopAllotPriceAfterAPC(bool on) { m_material.SetClearShopAllotPriceAfterAPC(on); }

} // namespace quellix
