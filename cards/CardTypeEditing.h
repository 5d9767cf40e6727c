#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace quellix {

class MemTable;
class TDM_Member;

// The rules of the money and count card-type editor over the member data
// module's shared card-type table: the defaults of a new type, the checks in
// their fixed order and the save through the card-type service. The editor
// works on the table's current row in place.
class CardTypeEditing
{
public:
    enum class Focus { None, Code, Name };
    struct Failure
    {
        Focus focus = Focus::None;
        QString message;
    };

    CardTypeEditing(TDM_Member &member, int ownShopId);
    CardTypeEditing(const CardTypeEditing &) = delete;
    CardTypeEditing &operator=(const CardTypeEditing &) = delete;

    MemTable &Table();
    // A shared type of another shop: shown, never changed.
    bool IsForeignShared() const;
    // Drops an unsaved new row, appends one with the defaults of the sale
    // kind and proposes its code.
    void StartNew(int saleKind);
    // Writes the editor's values into the current row (edit mode).
    void Apply(const QVariantMap &values);
    // The check boxes write at once, posting the row when it was not edited.
    void SetFlag(const QString &field, bool on);
    // The checks in order; the first failure, or none. Sets the sale kind.
    std::optional<Failure> Validate(int saleKind, int cardTypeId);
    // Inserts or updates the row on the server and posts it on success;
    // cardTypeId becomes the new id. Raises the service's failure.
    bool Save(int &cardTypeId);
    // On closing: a row never saved leaves the table.
    void DropUnsaved();

private:
    TDM_Member &m_member;
    int m_shopId;
};

} // namespace quellix
