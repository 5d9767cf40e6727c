/*
 * Gives the old-style entry tests one starting point: SetUp switches m_sale to the old style,
 * stores a unit and four items, then opens a new bill for editing. The base SetUp goes first,
 * since the rest needs its database and m_sale. The ids of the three items on sale are kept for
 * the derived tests.
 */
#pragma once

#include "SaleFixture.h"

namespace quellix::test {

// An old-style cashier on a new bill, with two services (剪发 80, 染发 75),
// a product (洗发水 30, 500ml) and a stopped service.
class OldEntryTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        m_sale->NewStyle = false;
        const int unit = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (0, 'U1', '次')"), {});
        m_cut = addItem(0, QStringLiteral("S001"), QStringLiteral("剪发"), 80, unit);
        m_dye = addItem(0, QStringLiteral("S002"), QStringLiteral("染发"), 75, unit);
        m_shampoo = addItem(1, QStringLiteral("P001"), QStringLiteral("洗发水"), 30, unit);
        // Its id is not kept, as the item only has to be absent from the pick list.
        addItem(0, QStringLiteral("S009"), QStringLiteral("停用项目"), 10, unit, true);
        ASSERT_TRUE(m_sale->NewBill());
        m_sale->SetEditState(TDM_Sale::Opened);
    }
    int addItem(int dataType, const QString &code, const QString &name, double price, int unit, bool stopped = false)
    {
        return insert(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, decOutPrice, intUnit, "
                                     "vhrSpec, bitIsStop) values (?, ?, ?, ?, ?, '500ml', ?)"),
                      {dataType, code, name, price, unit, stopped ? 1 : 0});
    }

    int m_cut = 0, m_dye = 0, m_shampoo = 0;
};

} // namespace quellix::test
