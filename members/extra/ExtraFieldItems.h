#pragma once

#include <QList>
#include <QString>

namespace quellix {

// The kinds of field an extra-record category holds; 5 is not used.
enum TExtraFieldType {
    efShortString = 1,
    efNumber = 2,
    efDateTime = 3,
    efLongString = 4,
    efCheckList = 6,
    efImage = 7,
};

// The text a field keeps its pick-list items in, and the small rules that go
// with a field's type. Own items are URL-encoded one by one, so "&", "," and
// spaces inside an item survive the joining; a short text may instead name a
// list the editor fills at run time.
class ExtraFieldItems
{
public:
    struct Item
    {
        int key = 0; // check-list items only
        QString text;
        bool operator==(const Item &other) const = default;
    };

    ExtraFieldItems() = delete;

    static QString ServiceItemsSource() { return QStringLiteral("[{ServiceItems}]"); }
    static QString ProductItemsSource() { return QStringLiteral("[{ProductItems}]"); }
    static QString EmployeeSource() { return QStringLiteral("[{Employee}]"); }
    // True for one of the three run-time list names.
    static bool IsListSource(const QString &items);

    // The items joined by "&"; a check list writes "key,text" per item.
    static QString Encode(int dataType, const QList<Item> &items);
    // The own items of a short text or check list; a run-time list name or
    // an empty text gives none.
    static QList<Item> Decode(int dataType, const QString &items);

    // The column width in characters a field takes when its type is chosen.
    static int DefaultListWidth(int dataType);
    // Whether a field of that type is shown in the list when its type is chosen.
    static bool DefaultListShow(int dataType) { return dataType >= efShortString && dataType <= efDateTime; }
    // The editor's label: the name cut to 10 GBK bytes (a character the cut
    // would split is dropped) and right-aligned within them.
    static QString EditorLabel(const QString &fieldName);
};

} // namespace quellix
