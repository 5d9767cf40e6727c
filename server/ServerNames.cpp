#include "ServerNames.h"

#include "core/tools/ShopNumberText.h"


namespace quellix {

QString ServerNames::written(const QString &given)
{
    const QString plain = given.normalized(QString::NormalizationForm_KC);
    QString kept;
    kept.reserve(plain.size());
    for (const QChar c : plain) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        kept.append(c);
    }
    return kept.trimmed();
}

QString ServerNames::canonical(const QString &given)
{
    // Folding can leave a form NFKC would write otherwise (a folded letter
    // with its combining mark), so the written form is taken again.
    return written(written(given).toCaseFolded());
}

qint64 ServerNames::shopNumber(const QString &given)
{
    // The shop's own account entry reads a number by the same function.
    return ShopNumberText::Parse(given);
}

bool ServerNames::sameKept(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        const auto lower = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

} // namespace quellix
