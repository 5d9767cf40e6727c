#pragma once

#include <QList>
#include <QString>

namespace quellix {

class DbConnection;
class TMemberController;

// The gifts points can be exchanged for, as the catalogue and the gift
// editor keep them: only gifts on offer are listed; a gift that was
// exchanged before is hidden when deleted, so its exchanges keep it.
class GiftCatalogue
{
public:
    struct Gift
    {
        int id = 0;
        QString name;
        double centPrice = 0;
        double stock = 0;
    };

    GiftCatalogue(DbConnection &db, TMemberController &controller) : m_db(db), m_controller(controller) {}

    QList<Gift> ActiveGifts() const;
    // The gift on offer with that id; id 0 when there is none.
    Gift Load(int giftId) const;
    // Stores the gift as entered (id 0: a new one); answers its id.
    int Save(const Gift &gift);
    bool IsUsed(int giftId) const;
    // Hides an exchanged gift, deletes any other.
    void Delete(int giftId);
    static QString DeleteQuestion(bool used);

private:
    DbConnection &m_db;
    TMemberController &m_controller;
};

} // namespace quellix
