#pragma once

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>

#include <optional>

namespace quellix {

class ExtraAccountCateItems;
class ICardTypeServer;

// The extra card-account categories as the category editor keeps them: the
// two reserved ones (the card's points and present accounts) first, then
// the shop's categories from the server. Every save goes through the same
// checks, whatever started it, and a category saved for the first time may
// pay for every item until its rules are changed.
class CardExtraAccountCateEditing
{
public:
    struct Cate
    {
        std::optional<int> id; // none until the server saved it
        QString code, name;
        std::optional<int> lifeDays;
        QDate lifeDate;
        bool fundOnceOnly = false;
        bool isGlobal = false;
        int status = 0; // 0 enabled, 1 disabled
        bool canModify = true;
        bool Reserved() const { return id && *id < 0; }
        bool operator==(const Cate &) const = default;
    };

    // The categories are sent through the server's generic call.
    CardExtraAccountCateEditing(ICardTypeServer &server, ExtraAccountCateItems &items);

    // The reserved categories and the server's; raises the server's cause.
    void Load();
    const QList<Cate> &Cates() const { return m_cates; }
    bool CanSetGlobal() const { return m_canSetGlobal; }
    // A new category as "增加账户种类" starts it.
    static Cate NewCate();

    // Refuses a category this shop may not change (reserved or shared).
    static void CheckModifiable(const Cate &cate);
    // Checks and sends one category; a new one takes the server's code and
    // id and the allowed rule "<全部项目>". The list keeps the saved values.
    void Save(Cate &cate);
    // Enables (0) or disables (1) a category and saves it; a category this
    // shop may not change is refused by its sharing alone.
    void SetStatus(Cate &cate, int status);

    // The field rules while a category is edited: days and expiry date
    // exclude each other and belong to fund-once-only categories; a refusal
    // clears the value entered.
    static void SetLifeDays(Cate &cate, std::optional<int> days);
    static void SetLifeDate(Cate &cate, const QDate &date);

    static constexpr int kPointsAccount = -1;
    static constexpr int kPresentAccount = -2;

private:
    ICardTypeServer &m_server;
    ExtraAccountCateItems &m_items;
    QList<Cate> m_cates;
    bool m_canSetGlobal = false;
};

} // namespace quellix
