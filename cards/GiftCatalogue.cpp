/*
 * Reads and writes the gifts directly in the shop's Gift table, where a status above 0 means on
 * offer, and leaves the question of use and the deletion to the member controller. DeleteQuestion
 * takes the answer of IsUsed and is meant to be put to the user before Delete.
 */
#include "GiftCatalogue.h"

#include "core/sys/DbConnection.h"
#include "members/TMemberController.h"

#include <QSqlQuery>

namespace quellix {

QList<GiftCatalogue::Gift> GiftCatalogue::ActiveGifts() const
{
    QList<Gift> gifts;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName, decCentPrice, decTotalAmount from Gift where intStatus > 0"
                                            " order by intID"));
    while (q.next())
        gifts.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    return gifts;
}

GiftCatalogue::Gift GiftCatalogue::Load(int giftId) const
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName, decCentPrice, decTotalAmount from Gift where intStatus > 0"
                                            " and intID = ?"),
                             {giftId});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()};
}

// An update leaves the status alone, so saving never puts a hidden gift back on offer. For a new
// gift the id is read from the connection right after the insert; another insert in between would
// yield the wrong one.
int GiftCatalogue::Save(const Gift &gift)
{
    if (gift.id > 0) {
        m_db.exec(QStringLiteral("update Gift set vhrName = ?, decCentPrice = ?, decTotalAmount = ? where intID = ?"),
                  {gift.name, gift.centPrice, gift.stock, gift.id});
        return gift.id;
    }
    // A new gift is on offer through the column's default.
    m_db.exec(QStringLiteral("insert into Gift (vhrName, decCentPrice, decTotalAmount) values (?, ?, ?)"),
              {gift.name, gift.centPrice, gift.stock});
    return int(m_db.lastInsertId());
}

bool GiftCatalogue::IsUsed(int giftId) const { return m_controller.IsGiftUsed(giftId); }

void GiftCatalogue::Delete(int giftId) { m_controller.DeleteGift(giftId); }

QString GiftCatalogue::DeleteQuestion(bool used)
{
    return used ? QStringLiteral("当前礼品已经在积分兑换中使用过了.确定删除当前礼品信息吗?")
                : QStringLiteral("确定删除当前礼品信息吗?");
}

} // namespace quellix
