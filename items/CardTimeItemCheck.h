#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

class Tdm_DAO;

// Sorts the items the chain's package cards still count into those this
// shop knows (through its key map) and those it does not, and pairs each
// unknown one with the active local item of the same public code, so the
// server can move the cards' counts onto an item the shop can sell.
class CardTimeItemCheck
{
public:
    int usable = 0;
    int unusable = 0;
    int convertible = 0;
    // "old server id,new server id" pairs joined by ";".
    QString pairs;

    static QString ListVerb() { return QStringLiteral("shop_availablecardtimeitemcheck_gettimeitemset"); }
    static QString ChangeVerb() { return QStringLiteral("shop_availablecardtimeitemcheck_changeinvaliditems"); }

    // Reads the "RecordSet" of a reply; a failed result document raises its
    // cause, a public-code item without a server key raises
    // "项目服务端和客户端对应关系不完整".
    static CardTimeItemCheck Check(Tdm_DAO &dao, const QDomDocument &reply);

    QString ChangeParams() const;
    // What the user is told: the question before a change, or the counts
    // when nothing can be changed ("当前没有套餐卡计次项目" without any).
    QString Question() const;
    QString Report() const;
    QString LogText() const;
};

} // namespace quellix
