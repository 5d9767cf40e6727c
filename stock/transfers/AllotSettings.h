#pragma once

namespace quellix {

class TDM_Material;

// The stock settings the transfer screens read and keep: 417 the receiving
// shop may change prices when confirming, 418 print after a completed
// transfer, 419 shops' prices follow a change of the common price.
class AllotSettings
{
public:
    explicit AllotSettings(TDM_Material &material) : m_material(material) {}

    bool CanAllotConfirmChangePrice() const;
    bool AfterAllotCompletedPrint() const;
    void SetAfterAllotCompletedPrint(bool on);
    bool ClearShopAllotPriceAfterAPC() const;
    void SetClearShopAllotPriceAfterAPC(bool on);

private:
    TDM_Material &m_material;
};

} // namespace quellix
