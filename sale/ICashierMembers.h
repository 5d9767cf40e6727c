#pragma once

#include <QString>

namespace quellix {

class MemTable;

// A customer picked from the member list for a bill without a card: his id
// and, when the list still held him, what it showed of him.
struct CashierCustomer
{
    int id = 0;
    bool listed = false;
    QString code;
    QString name;
    QString sex;
    QString mobilePhone;
    QString tel;
};

// The member module (the member service, its mirror while it is down).
class ICashierMembers
{
public:
    virtual ~ICashierMembers() = default;
    // A member setting by its row (624, 622, 603, 611, 606).
    virtual int MemberSetting(int row) = 0;
    // Fills `out` with the card rows of a number; an empty table when none.
    virtual void LoadCardByCardNO(const QString &cardNo, MemTable &out) = 0;
    virtual void LoadCardByID(int cardId, MemTable &out) = 0;
    // The member layer's one guarded check of a card's password (the
    // shared card password taken too): wrong entries are counted in the
    // database, and a locked or waiting card raises why; `where` names the
    // bill in the log.
    virtual bool CheckCardPassword(int cardId, const QString &password, const QString &where) = 0;
    // Why the card's password may not be tried now (locked, or the wait
    // after wrong entries not over); empty when it may.
    virtual QString CardPasswordRefusal(int cardId) = 0;
    // The local file of a member picture (downloaded when needed).
    virtual QString MemberImageFile(const QString &imageName) = 0;
};

} // namespace quellix
