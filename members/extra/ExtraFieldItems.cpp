/*
 * Packs pick-list items into one text and unpacks them again, and supplies the defaults that
 * depend on a field's type. Encode and Decode must be given the same type, because only a check
 * list carries a key in front of each text.
 */
#include "ExtraFieldItems.h"

#include "core/tools/Tvx_StrTools.h"

#include <QStringList>

namespace quellix {

bool ExtraFieldItems::IsListSource(const QString &items)
{
    return items == ServiceItemsSource() || items == ProductItemsSource() || items == EmployeeSource();
}

QString ExtraFieldItems::Encode(int dataType, const QList<Item> &items)
{
    QStringList parts;
    for (const Item &item : items) {
        const QString text = Tvx_StrTools::UrlEncode(item.text, true);
        parts << (dataType == efCheckList ? QString::number(item.key) + QLatin1Char(',') + text : text);
    }
    return parts.join(QLatin1Char('&'));
}

QList<ExtraFieldItems::Item> ExtraFieldItems::Decode(int dataType, const QString &items)
{
    QList<Item> result;
    // A run-time list name has to be caught here, or it would be decoded as if it were an own
    // item.
    if (items.isEmpty() || IsListSource(items) || (dataType != efShortString && dataType != efCheckList))
        return result;
    for (const QString &part : items.split(QLatin1Char('&'))) {
        Item item;
        if (dataType == efCheckList) {
            // Splits at the first comma: "3,Red" gives key 3 and text "Red". Without a comma the
            // key is 0 and the whole part is the text.
            const qsizetype comma = part.indexOf(QLatin1Char(','));
            item.key = part.left(comma < 0 ? 0 : comma).toInt();
            item.text = Tvx_StrTools::UrlDecode(comma < 0 ? part : part.mid(comma + 1));
        } else {
            item.text = Tvx_StrTools::UrlDecode(part);
        }
        result << item;
    }
    return result;
}

int ExtraFieldItems::DefaultListWidth(int dataType)
{
    switch (dataType) {
    case efShortString:
        return 20;
    case efNumber:
        return 5;
    case efDateTime:
        return 10;
    case efLongString:
        return 50;
    default:
        return 0;
    }
}

QString ExtraFieldItems::EditorLabel(const QString &fieldName)
{
    const QString cut = Tvx_StrTools::PadString(fieldName, 10, QLatin1Char(' '), 2);
    return Tvx_StrTools::PadString(cut, 10, QLatin1Char(' '), 2);
}

} // namespace quellix
