#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// Phone numbers as someone types them into one field. The SMS service takes
// its recipients joined by ",", so a field holding a separator would send to
// a number nobody chose: such a text is split into its numbers where a list
// is made, and refused where a single number is kept.
class MobileNumberText
{
public:
    MobileNumberText() = delete;

    // The numbers of a typed text: split at commas, semicolons and the
    // enumeration comma (half- and full-width), trimmed, empty parts
    // dropped. Spaces stay: "138 0013 8000" is one number.
    static QStringList Split(const QString &typed);
    // True when the text holds at most one number.
    static bool IsSingle(const QString &typed) { return Split(typed).size() <= 1; }
    // The refusal of a field that holds more than one number.
    static QString OneNumberOnlyText(const QString &fieldName)
    {
        return QStringLiteral("%1只能填写一个号码，不能含有逗号或分号").arg(fieldName);
    }
};

} // namespace quellix
