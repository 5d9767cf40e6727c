#include "SaleBillList.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace quellix {

namespace {

// Letters folded as SQLite's lower() and like fold them, ASCII only, so the
// typed text meets the runs kept of each number as the final like meets it.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// The last `n` characters of `text` as SQLite counts them (a character
// outside the basic plane is one), or an empty text when it has fewer.
QString lastCharacters(const QString &text, int n)
{
    const QList<uint> chars = text.toUcs4();
    if (chars.size() < n)
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + chars.size() - n), n);
}

// The longest stretch of the typed text between like's wildcards.
QString longestLiteralPart(const QString &text)
{
    static const QRegularExpression wildcards(QStringLiteral("[%_]+"));
    QString longest;
    for (const QString &part : text.split(wildcards, Qt::SkipEmptyParts))
        if (part.toUcs4().size() > longest.toUcs4().size())
            longest = part;
    return longest;
}

} // namespace

SaleBillList::SaleBillList(DbConnection &db) : m_db(db) {}

QString SaleBillList::WhereOf(const Filter &f, QVariantList &values)
{
    // A bill merged into another is paid and listed with it: listed on its
    // own too, its money would be counted twice.
    QString where = QStringLiteral(" where intID > 0 and ifnull(intParentBillID,0)=0");
    switch (f.kind) {
    case Filter::AddCode: {
        // A search by number finds the bill whatever its date or state, by
        // the plain "like" of the typed text, which folds only ASCII letters;
        // the indexes below only narrow the bills compared. Six characters
        // or more (a customer's whole number, as cashiers mostly type it)
        // are looked up by the last six among the runs kept of every number;
        // a shorter part by its longest stretch without wildcards among the
        // numbers' runs of three (a stretch the trigram query cannot quote
        // whole, broken or with a null character, is only compared).
        static const QRegularExpression wildcard(QStringLiteral("[%_]"));
        const QString last6 = lastCharacters(f.text, 6);
        if (!last6.isEmpty() && !last6.contains(wildcard)) {
            where += QStringLiteral(" and intID in (select intBillID from Sale_Bill_AddCode6 where vhrPart in (?, ''))");
            values.append(asciiLower(last6));
        } else if (const QString part = longestLiteralPart(f.text);
                   part.toUcs4().size() >= 3 && part.isValidUtf16() && !part.contains(QChar::Null)) {
            where += QStringLiteral(" and intID in (select rowid from Sale_Bill_AddCodeText where Sale_Bill_AddCodeText match ?)");
            values.append(QLatin1Char('"') + QString(part).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
        }
        where += QStringLiteral(" and vhrAddCode like ?");
        values.append(QStringLiteral("%") + f.text + QStringLiteral("%"));
        return where;
    }
    case Filter::RotateCard:
        where += QStringLiteral(" and (vhrRotateCardsCode=?)");
        values.append(f.text);
        return where;
    case Filter::DateState:
        break;
    }
    // An invalid date drops the date condition only.
    if (f.from.isValid() && f.to.isValid()) {
        // A half-open range on the stamp itself, so the date index serves it.
        where += QStringLiteral(" and dtmFillDate>=? and dtmFillDate<?");
        values.append(f.from.toString(QStringLiteral("yyyy-MM-dd")));
        values.append(f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (f.byState && !f.voided) {
        if (f.state == Open)
            where += QStringLiteral(" and ifnull(intIsAccount,0)=0");
        else if (f.state == Settled)
            where += QStringLiteral(" and ifnull(intIsAccount,0)=1");
    }
    where += f.voided ? QStringLiteral(" and ifnull(intBackOut,0)=1") : QStringLiteral(" and ifnull(intBackOut,0)=0");
    return where;
}

SaleBillList::Statement SaleBillList::LoadStatement(const Filter &filter)
{
    Statement s;
    const QString where = WhereOf(filter, s.values);
    s.sql = QStringLiteral("select intID, vhrBillCode, vhrBuyerCode, vhrBuyerName, vhrRotateCardsCode, "
                           "vhrAddCode, vhrBuyerCardCode, intBuyerType, decSaleTotal, decDiscountTotal, "
                           "decPreferentialMoney, decAccountReceivable, vhrRemark, vhrFillMan, dtmFillDate, "
                           "dtmCreateTime, vhrAccountMan, dtmAccountTime from Sale_Bill")
            + where + QStringLiteral(" order by vhrAddCode, vhrBillCode");
    return s;
}

SaleBillList::Statement SaleBillList::CountStatement(const Filter &filter)
{
    Statement s;
    const QString where = WhereOf(filter, s.values);
    s.sql = QStringLiteral("select count(1) from Sale_Bill") + where;
    return s;
}

void SaleBillList::Load(const Filter &filter, MemTable &rows)
{
    const Statement s = LoadStatement(filter);
    QSqlQuery q = m_db.query(s.sql, s.values);
    rows.fillFromQuery(q, true);
}

int SaleBillList::Count(const Filter &filter)
{
    const Statement s = CountStatement(filter);
    return m_db.scalar(s.sql, s.values).toInt();
}

} // namespace quellix
