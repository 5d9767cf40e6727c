#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quellix {

// The shop's bill templates: HTML with the data sets' fields written in
// braces, "{单据号}", and two kinds of blocks in comments so a template stays
// plain HTML an editor can open:
//   <!--each 收银单明细表--> ... <!--end-->   once per row of the data set
//   <!--if 名称--> ... <!--end-->             kept when the value is set
//   <!--if !名称--> ... <!--end-->            kept when it is not
// A name is looked up in the row of the enclosing "each" first, then in the
// main values. Numbers print with two decimals; every value is escaped.
class ReceiptTemplate
{
public:
    struct Data
    {
        QVariantMap values;
        QHash<QString, QList<QVariantMap>> sets;
    };

    ReceiptTemplate() = delete;

    // The filler's bounds: blocks inside blocks, nodes filled, characters made.
    static constexpr int MaxNesting = 8;
    static constexpr qsizetype MaxSteps = 1000000;
    static constexpr qsizetype MaxOutputChars = 1000000;

    // Raises "单据格式错误：" with the reason for an unclosed or stray block.
    // A template past the bounds expands to one line, "单据格式错误：" and
    // the bound it passed, which prints in place of the receipt.
    static QString Expand(const QString &templateText, const Data &data);
    // "Set": not null, not empty text, not a zero number, not false.
    static bool IsSet(const QVariant &value);
    // Every name the template reads, in fields and conditions, once each.
    static QStringList Names(const QString &templateText);
    static QString Text(const QVariant &value);
};

} // namespace quellix
