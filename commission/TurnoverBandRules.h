#pragma once

#include "RuleOwners.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>
#include <tuple>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The turnover-band commission over an employee's whole turnover: one band
// list shared by every job and employee, and per band a rate or a fixed
// amount for walk-in and designated customers. An employee without a value
// of his own takes his job's. A band exists through the rows that carry it;
// one added here lives in memory until a value is typed into it.
class TurnoverBandRules
{
public:
    enum Value { WalkInRate = 0, WalkInFixed, DesignatedRate, DesignatedFixed };
    struct Band
    {
        double begin = 0;
        double end = 0;
        bool operator==(const Band &) const = default;
    };
    struct Cell
    {
        std::optional<double> value;
        bool inherited = false;
    };

    TurnoverBandRules(DbConnection &db, Tdm_DAO &dao);

    // Owners, the band list and the values.
    void Load();
    const RuleOwners &Owners() const { return m_owners; }
    const QList<Band> &Bands() const { return m_bands; }
    // "0~1000"
    static QString BandText(const Band &band);

    // Limits as typed; both are rounded to whole amounts before they are
    // compared, so two limits that round together are refused like equal
    // ones. Returns the new band's position.
    int AddBand(const QString &lower, const QString &upper);
    // The same check and ordered insertion over any band list.
    static int InsertBand(QList<Band> &bands, const QString &lower, const QString &upper);
    // The "begin,end" texts of Tdm_DAO::GetEmployeeTurnoverBands as bands.
    static QList<Band> BandsOf(const QStringList &texts);
    // Removes the band and its whole-turnover rows of every job and employee.
    void DeleteBand(int index);

    Cell Show(bool employee, int ownerId, int band, Value value) const;
    // A typed value (nothing: cleared). With sync a job's change first takes
    // the same value of its employees back to inheriting it.
    void Store(bool employee, int ownerId, int band, Value value, std::optional<double> entry, bool sync);

private:
    struct Values
    {
        QVariant type, value, typeA, valueA;
    };
    // owner kind (0 job, 1 employee), owner, begin, end
    using Key = std::tuple<int, int, double, double>;
    void loadValues();
    std::optional<double> own(int ownerKind, int ownerId, const Band &band, Value value) const;

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    RuleOwners m_owners;
    QList<Band> m_bands;
    QMap<Key, Values> m_values;
};

} // namespace quellix
