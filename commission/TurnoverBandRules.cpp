/*
 * Holds the whole-turnover bands and their rates or fixed amounts in memory and writes typed
 * changes to the job and employee band tables. Load must run first, since Show, Store and
 * DeleteBand address a band by its index in the loaded list. Show answers from memory alone, while
 * Store and DeleteBand change the database and then reread the values, so the next Show sees what
 * was kept. A band's limits are its key in memory and in the rows, and they are compared exactly.
 * Calling Load again replaces the band list, so a band added but never given a value is dropped.
 */
#include "TurnoverBandRules.h"

#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "data_access/CommissionCodes.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Identifiers come only from these pairs.
QString bandTable(bool employee)
{
    return employee ? QStringLiteral("GainTurnoverByArea") : QStringLiteral("GainTurnoverByAreaJob");
}
QString bandOwnerColumn(bool employee) { return employee ? QStringLiteral("intEmployeeID") : QStringLiteral("intJobID"); }

// Whole-turnover rows are those of no category.
const char kWholeTurnover[] = "(ifnull(intItemKind,0)=0) and (ifnull(intTurnoverCate,0)=0)";

// Parses a typed limit and rounds it to a whole amount through the "%.0f" text, so " 99.6 "
// becomes 100. Text that is no number raises the caller's message in place of the converter's own.
double wholeAmount(const QString &text, const char *notNumber)
{
    double value = 0;
    try {
        value = StrToFloat(text.trimmed());
    } catch (const Exception &) {
        throw Exception(QString::fromUtf8(notNumber));
    }
    // Adding 0 turns a rounded -0 into 0.
    return StrToFloat(Format(QStringLiteral("%.0f"), {value})) + 0.0;
}

bool isDesignated(TurnoverBandRules::Value v)
{
    return v == TurnoverBandRules::DesignatedRate || v == TurnoverBandRules::DesignatedFixed;
}
// With isDesignated this splits the four Value entries into two independent choices: which column
// pair is meant, and which gain type that pair must hold.
bool isRate(TurnoverBandRules::Value v)
{
    return v == TurnoverBandRules::WalkInRate || v == TurnoverBandRules::DesignatedRate;
}

} // namespace

TurnoverBandRules::TurnoverBandRules(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

QString TurnoverBandRules::BandText(const Band &band)
{
    return FloatToStr(band.begin) + QLatin1Char('~') + FloatToStr(band.end);
}

void TurnoverBandRules::Load()
{
    m_owners.Load(m_db);
    QStringList texts;
    m_dao.GetEmployeeTurnoverBands(texts, 0);
    m_bands = BandsOf(texts);
    loadValues();
}

void TurnoverBandRules::loadValues()
{
    // Rebuilt from nothing, so a value cleared or deleted in the database does not linger here.
    m_values.clear();
    for (const bool employee : {false, true}) {
        // Rows come with the highest intID first and a map insert replaces an equal key, so among
        // duplicates with a value the lowest intID wins. Store also picks the lowest intID.
        // Reversing the order would show one row and edit another.
        QSqlQuery q = m_db.query(
            QStringLiteral("select %1, decBeginTurnover, decEndTurnover, intGainType, decGainValue, intGainType_A, "
                           "decGainValue_A from %2 where %3 and ((decGainValue is not null) or (decGainValue_A is not "
                           "null)) order by intID desc")
                .arg(bandOwnerColumn(employee), bandTable(employee), QLatin1String(kWholeTurnover)));
        while (q.next())
            m_values.insert({employee ? 1 : 0, q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()},
                            {q.value(3), q.value(4), q.value(5), q.value(6)});
    }
}

int TurnoverBandRules::AddBand(const QString &lower, const QString &upper)
{
    return InsertBand(m_bands, lower, upper);
}

// Keeps the list ordered by lower limit, then upper limit. With 0~1000 and 2000~3000 present,
// adding 1000~2000 gives position 1. All checks throw before the list is touched.
int TurnoverBandRules::InsertBand(QList<Band> &bands, const QString &lower, const QString &upper)
{
    const double begin = wholeAmount(lower, "提成金额区段数值有误");
    const double end = wholeAmount(upper, "提成金额区段数值有误");
    if (begin < 0 || end < 0)
        throw Exception(QStringLiteral("提成金额数值有误"));
    if (begin >= end)
        throw Exception(QStringLiteral("提成金额上限不能小于或等于提成金额下限"));
    int at = int(bands.size());
    // Relies on the list being sorted already: an identical band would stand before the first
    // greater one, so stopping there cannot miss it.
    for (int i = 0; i < bands.size(); ++i) {
        const Band &b = bands[i];
        if (b.begin == begin && b.end == end)
            throw Exception(QStringLiteral("已经存在完全相同的提成金额区段"));
        if (b.begin > begin || (b.begin == begin && b.end > end)) {
            at = i;
            break;
        }
    }
    bands.insert(at, {begin, end});
    return at;
}

QList<TurnoverBandRules::Band> TurnoverBandRules::BandsOf(const QStringList &texts)
{
    QList<Band> bands;
    for (const QString &text : texts) {
        // "0,1000" splits at its first comma into 0 and 1000. The bands keep the order of the
        // texts; nothing is sorted here.
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        bands.append({StrToFloat(text.left(comma)), StrToFloat(text.mid(comma + 1))});
    }
    return bands;
}

void TurnoverBandRules::DeleteBand(int index)
{
    // An index outside the list is ignored and neither memory nor database changes.
    if (index < 0 || index >= m_bands.size())
        return;
    const Band band = m_bands.takeAt(index);
    m_dao.DeleteTurnoverBand(0, band.begin, band.end);
    loadValues();
}

// Reads one component of one owner without any inheritance. A column pair holds a single value
// with its type, so a walk-in rate of 5 is found as WalkInRate, while WalkInFixed of the same row
// gives nothing. A null value gives nothing too, which keeps it apart from a stored 0.
std::optional<double> TurnoverBandRules::own(int ownerKind, int ownerId, const Band &band, Value value) const
{
    const auto it = m_values.constFind({ownerKind, ownerId, band.begin, band.end});
    if (it == m_values.constEnd())
        return std::nullopt;
    const QVariant &type = isDesignated(value) ? it->typeA : it->type;
    const QVariant &v = isDesignated(value) ? it->valueA : it->value;
    const int wanted = isRate(value) ? commission::GainByRate : commission::GainByValue;
    if (v.isNull() || type.toInt() != wanted)
        return std::nullopt;
    return v.toDouble();
}

TurnoverBandRules::Cell TurnoverBandRules::Show(bool employee, int ownerId, int band, Value value) const
{
    if (band < 0 || band >= m_bands.size())
        return {};
    const Band &b = m_bands[band];
    if (const auto v = own(employee ? 1 : 0, ownerId, b, value))
        return {v, false};
    // An employee's component of his own, of either kind, hides the job's.
    if (!employee || own(1, ownerId, b, isRate(value) ? Value(value + 1) : Value(value - 1)))
        return {};
    if (const auto v = own(0, m_owners.JobOf(ownerId), b, value))
        return {v, true};
    return {};
}

// Writes one component and leaves the other customer group's pair in the row alone. An entry of 0
// is a value and is stored; only an absent entry clears. For an employee, sync has no effect.
void TurnoverBandRules::Store(bool employee, int ownerId, int band, Value value, std::optional<double> entry, bool sync)
{
    if (entry && *entry < 0)
        throw Exception(isRate(value) ? QStringLiteral("提成率数值应该大于0") : QStringLiteral("提成额数值有误"));
    if (band < 0 || band >= m_bands.size())
        return;
    const Band b = m_bands[band];
    const bool designated = isDesignated(value);
    const QString table = bandTable(employee);
    const QString typeColumn = designated ? QStringLiteral("intGainType_A") : QStringLiteral("intGainType");
    const QString valueColumn = designated ? QStringLiteral("decGainValue_A") : QStringLiteral("decGainValue");
    const QString otherValue = designated ? QStringLiteral("decGainValue") : QStringLiteral("decGainValue_A");
    // Clearing the employees' values and changing the row belong together, so both are committed
    // at once.
    DbTransaction transaction(m_db);
    if (!employee && sync)
        m_dao.ClearEmployeeBandGains(ownerId, 0, 0, 1, b.begin, b.end, designated ? 3 : 2);
    const QVariant found = m_db.scalar(
        QStringLiteral("select intID from %1 where %2=? and decBeginTurnover=? and decEndTurnover=? and %3 "
                       "order by intID limit 1")
            .arg(table, bandOwnerColumn(employee), QLatin1String(kWholeTurnover)),
        {ownerId, b.begin, b.end});
    if (!entry) {
        // A row left holding nothing goes; no row is made to hold nothing.
        if (!found.isNull()) {
            // The row also carries the other customer group's value. It is deleted only if that
            // value is null; otherwise just this group's type and value are cleared.
            if (m_db.scalar(QStringLiteral("select %1 from %2 where intID=?").arg(otherValue, table), {found}).isNull())
                m_db.exec(QStringLiteral("delete from %1 where intID=?").arg(table), {found});
            else
                m_db.exec(QStringLiteral("update %1 set %2=null, %3=null where intID=?").arg(table, typeColumn,
                                                                                          valueColumn),
                          {found});
        }
    } else {
        QVariant id = found;
        if (id.isNull()) {
            // The new row starts with both values null; the update below fills the pair being
            // stored, for new and found rows alike.
            m_db.exec(QStringLiteral("insert into %1 (%2, decBeginTurnover, decEndTurnover, intGainType, "
                                     "intGainType_A, intItemKind, intTurnoverCate, intBillKind) values (?, ?, ?, 0, 0, "
                                     "0, 0, 1)")
                          .arg(table, bandOwnerColumn(employee)),
                      {ownerId, b.begin, b.end});
            id = m_db.lastInsertId();
        }
        // Type and value change together, so storing a rate replaces a fixed amount of the same
        // customer group, and the reverse.
        m_db.exec(QStringLiteral("update %1 set %2=?, %3=? where intID=?").arg(table, typeColumn, valueColumn),
                  {isRate(value) ? commission::GainByRate : commission::GainByValue, *entry, id});
    }
    transaction.commit();
    loadValues();
}

} // namespace quellix
