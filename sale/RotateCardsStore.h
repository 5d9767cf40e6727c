#pragma once

#include <QString>

#include <vector>

namespace quellix {

class DbConnection;

// The hand tags ("手牌") a salon gives its customers, with the card built
// into a tag, and the work roles of dispatch. Roles are only marked deleted:
// dispatch details and bill lines keep pointing at them. The checks are
// pure functions so the dialog and the tests share them.
class RotateCardsStore
{
public:
    struct Tag
    {
        int id = 0;
        QString code, cardNo;
    };
    struct Role
    {
        int id = 0;
        QString code, name;
    };

    explicit RotateCardsStore(DbConnection &db) : m_db(db) {}
    RotateCardsStore(const RotateCardsStore &) = delete;
    RotateCardsStore &operator=(const RotateCardsStore &) = delete;

    // ---- rules -----------------------------------------------------------------
    // The code proposed for a new role: the largest code in use + 1 in two
    // digits ("01" for the first; after "99" comes "00").
    static QString NextRoleCode(const std::vector<Role> &roles);
    // Trims the tag and raises when it is empty or repeats another tag's
    // number or card number.
    static void CheckTag(Tag &tag, const std::vector<Tag> &tags);
    static void CheckRole(Role &role, const std::vector<Role> &roles);
    // The tag that carries a swiped card, -1 when none.
    static int IndexOfCard(const std::vector<Tag> &tags, const QString &cardNo);

    // ---- rows -------------------------------------------------------------------
    std::vector<Tag> Tags();
    std::vector<Role> Roles();   // the roles in use
    // Checks and writes the tag (a new one when its id is 0); its id.
    int SaveTag(Tag &tag);
    void DeleteTag(int id);
    int SaveRole(Role &role);
    void DeleteRole(int id);

private:
    DbConnection &m_db;
};

} // namespace quellix
