/*
 * Puts the stock module behind the IAllotStock interface, so that code booking transfers needs to
 * know the interface alone.
 */
#pragma once

#include "IAllotStock.h"

namespace quellix {

class TDM_Material;

// The transfers' stock bills booked by the stock module.
class MaterialAllotStock : public IAllotStock
{
public:
    // Binds a reference and takes no ownership: the module must outlive this object.
    explicit MaterialAllotStock(TDM_Material &material) : m_material(material) {}

    bool BookAllotIn(const QString &code, const QString &annex, bool print, const QList<AllotStockLine> &lines,
                     const QString &remark) override;
    bool BookAllotOut(const QString &code, const QString &annex, bool print, const QList<AllotStockLine> &lines,
                      const QString &remark) override;
    bool RevokeAllotIn(const QString &code) override;
    bool RevokeAllotOut(const QString &code) override;
    bool RevokeAllotInBill(int billId) override;
    void RekeyAllotOut(const QString &fromCode, const QString &toCode) override;

private:
    TDM_Material &m_material;
};

} // namespace quellix
