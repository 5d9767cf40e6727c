// Turnover-band rows: the band lists, the band table per job, and the band
// rules that may apply to a turnover (commission/TurnoverBandGains prices them).
#include "Tdm_DAO.h"

#include "CommissionCodes.h"
#include "core/tools/DelphiFormat.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quellix {

using commission::GainPair;

namespace {

using Band = Tdm_DAO::TurnoverBand;

// Band limits are whole amounts: the editors write them with "%.0f", and the
// band table has always held them so.
double wholeLimit(double value)
{
    // Adding 0 turns a rounded -0 into 0, so "-0" never shows.
    return StrToFloat(Format(QStringLiteral("%.0f"), {value})) + 0.0;
}

} // namespace

// ---------------------------------------------------------------------------
// Band lists and the band table

void Tdm_DAO::GetEmployeeTurnoverBands(QStringList &list, int jobId)
{
    // The bands of the employees' rows first, then those of the job rows.
    static const QString categoryOk = QStringLiteral(
        "(a.decBeginTurnover is not null) and (a.decEndTurnover is not null) and ((a.intTurnoverCate is null) or "
        "(a.intTurnoverCate=0) or (a.intTurnoverCate in (select intID from BaseData where intParentID=100)))");
    // For job 0 only rows without an item kind count, whoever they belong to; for a job, the rows
    // of the employees who hold it now, with or without an item kind. The left join keeps rows
    // whose employee is gone in the job 0 list.
    const QString employeeSql = QStringLiteral(
        "select distinct a.decBeginTurnover, a.decEndTurnover from GainTurnoverByArea a left join Employee b on "
        "a.intEmployeeID=b.intID where %1 and (((@nPersCategory=0) and ((a.intItemKind is null) or (a.intItemKind=0))) "
        "or ((@nPersCategory>0) and (b.intJobID=@nPersCategory))) order by a.decBeginTurnover")
                                    .arg(categoryOk);
    // The job table carries its own intJobID, so the same choice needs no look-up in Employee.
    const QString jobSql = QStringLiteral(
        "select distinct a.decBeginTurnover, a.decEndTurnover from GainTurnoverByAreaJob a where %1 and "
        "(((@nPersCategory=0) and ((a.intItemKind is null) or (a.intItemKind=0))) or ((@nPersCategory>0) and "
        "(a.intJobID=@nPersCategory))) order by a.decBeginTurnover")
                               .arg(categoryOk);
    // Collects the bands of both queries, so that a band set for an employee and for the job is
    // listed once.
    std::vector<Band> bands;
    for (const QString &sql : {employeeSql, jobSql}) {
        DaoStatement &s = Statement(sql);
        SetParam(s, QStringLiteral("nPersCategory"), jobId);
        DaoCursor c = s.open();
        while (c.next()) {
            // Rounded first, then checked: a band that rounds to nothing
            // would divide by zero in its share, and one that rounds onto
            // another band would be paid twice.
            const Band band{wholeLimit(c.value(0).toDouble()), wholeLimit(c.value(1).toDouble())};
            // A band from 0.2 to 0.4 becomes 0 to 0 and is dropped here, as are reversed bands and
            // those starting below zero.
            if (band.begin < 0 || band.end <= band.begin)
                continue;
            // The distinct in the queries compares the stored values and works within one table
            // only. Bands of 999.6 to 2000 and 1000 to 2000 both pass it, yet round to the same
            // pair, so the second is left out here.
            const bool known = std::any_of(bands.begin(), bands.end(), [&](const Band &b) {
                return b.begin == band.begin && b.end == band.end;
            });
            if (!known)
                bands.push_back(band);
        }
    }
    // Each query is sorted by itself, but the two results are joined end to end, so the whole
    // needs sorting again. The stable sort keeps bands with an equal start in the order they were
    // found.
    std::stable_sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.begin < b.begin; });
    // Written as start, comma, end, such as "1000,2000"; LoadTurnoverGainSections splits the text
    // at that comma. Entries are added to what the list already holds.
    for (const Band &band : bands)
        list.append(Format(QStringLiteral("%.0f,%.0f"), {band.begin, band.end}));
}

// Fills the two caches that BandJobOfEmployee and TurnoverGainSectionsOf read without going to the
// database. Run it again after employees change jobs or bands are edited, or both will answer from
// the old state.
void Tdm_DAO::LoadTurnoverGainSections()
{
    // Emptied first, so an employee who has since been removed no longer has a job here.
    m_employeeJobs.clear();
    {
        DaoCursor c = openWith(QStringLiteral("select intID, intJobID from Employee"), {});
        while (c.next())
            m_employeeJobs.insert(c.value(0).toInt(), c.value(1).toInt());
    }
    // The fields are defined on the first load only. Their order matters: TurnoverGainSectionsOf
    // reads job, start and end by the positions 0, 1 and 2.
    if (m_turnoverGainSections.fieldCount() == 0) {
        m_turnoverGainSections.addField(QStringLiteral("intJobID"), FieldType::Integer);
        m_turnoverGainSections.addField(QStringLiteral("decBeginTurnover"), FieldType::Float);
        m_turnoverGainSections.addField(QStringLiteral("decEndTurnover"), FieldType::Float);
    }
    m_turnoverGainSections.close();
    m_turnoverGainSections.open();
    // Stays false until the last band is in, so a load broken off by an exception is not taken for
    // a complete one.
    m_turnoverGainSectionsLoaded = false;

    // Job 0 is not a row of BaseData, so it is put in by hand. It holds the bands without an item
    // kind and is also the job BandJobOfEmployee gives for an employee it does not know.
    QList<int> jobs{0};
    {
        DaoCursor c = openWith(QStringLiteral("select intID from BaseData where intParentID in (2) order by vhrCode"), {});
        while (c.next())
            jobs << c.value(0).toInt();
    }
    for (const int job : jobs) {
        QStringList bands;
        GetEmployeeTurnoverBands(bands, job);
        for (const QString &line : bands) {
            // The "%.0f" format writes no decimals or group separators, so the first comma is the
            // one between the limits: "1000,2000" gives 1000 and 2000.
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            m_turnoverGainSections.appendRecord(
                {job, StrToFloat(line.left(comma)), StrToFloat(line.mid(comma + 1))});
        }
    }
    m_turnoverGainSectionsLoaded = true;
}

// Rows come back in the order they were loaded, so the bands of a job are sorted by their start. A
// job without bands gives an empty vector; there is no fallback to job 0 here.
std::vector<Tdm_DAO::TurnoverBand> Tdm_DAO::TurnoverGainSectionsOf(int jobId) const
{
    std::vector<TurnoverBand> bands;
    for (int row = 0; row < m_turnoverGainSections.rowCount(); ++row) {
        if (m_turnoverGainSections.valueAt(row, 0).toInt() != jobId)
            continue;
        const TurnoverBand band{m_turnoverGainSections.valueAt(row, 1).toDouble(),
                                m_turnoverGainSections.valueAt(row, 2).toDouble()};
        if (band.end > band.begin)
            bands.push_back(band);
    }
    return bands;
}

// An employee missing from the map gives 0, and so does one whose job is null, because the load
// turns null into 0.
int Tdm_DAO::BandJobOfEmployee(int employeeId)
{
    return m_employeeJobs.value(employeeId, 0);
}

// ---------------------------------------------------------------------------
// Deleting and clearing bands

void Tdm_DAO::DeleteTurnoverBand(int jobId, double bandBegin, double bandEnd)
{
    // Job 0: the whole-turnover rows of the band, of every job and employee;
    // a job: that job's category rows of the band and its employees'.
    static const QString rows = QStringLiteral(
        "(decBeginTurnover=:fStart) and (decEndTurnover=:fEnd) and "
        "(((:nPersCategory=0) and (ifnull(intItemKind,0)=0) and (ifnull(intTurnoverCate,0)=0)) or "
        "((:nPersCategory>0) and %1 and ((intItemKind>0) or (intTurnoverCate>0))))");
    // One set of values serves both deletes, as both are built from the same condition. The limits
    // are compared for equality, so they must be the stored ones.
    const Params band{{QStringLiteral("fStart"), bandBegin},
                      {QStringLiteral("fEnd"), bandEnd},
                      {QStringLiteral("nPersCategory"), jobId}};
    // Both tables are handled in one transaction, so the band cannot disappear from one and stay
    // in the other.
    RunInOwnTrans([&] {
        execWith(QStringLiteral("delete from GainTurnoverByAreaJob where ")
                     + rows.arg(QStringLiteral("(intJobID=:nPersCategory)")),
                 band);
        // Employee rows hold no job of their own, so the job is found through Employee as it
        // stands now.
        execWith(QStringLiteral("delete from GainTurnoverByArea where ")
                     + rows.arg(QStringLiteral("(intEmployeeID in (select intID from Employee where "
                                               "intJobID=:nPersCategory))")),
                 band);
    });
}

// Passes no mode condition, so rows of every turnover mode are cleared; the mode 0 handed on is
// not bound to the statement.
void Tdm_DAO::ClearEmployeeBandGains(int jobId, int itemKind, int turnoverCate, int billKind, double bandBegin,
                                     double bandEnd, int slot)
{
    clearEmployeeBandGains(QString(), jobId, itemKind, turnoverCate, billKind, 0, bandBegin, bandEnd, slot);
}

// Limits the clearing to one turnover mode. A row whose mode is null does not equal any number and
// is therefore left alone.
void Tdm_DAO::ClearEmployeeBandGainsByMode(int jobId, int itemKind, int turnoverCate, int billKind,
                                           int turnoverMode, double bandBegin, double bandEnd, int slot)
{
    clearEmployeeBandGains(QStringLiteral("(intTurnoverMode=:intTurnoverMode) and "), jobId, itemKind, turnoverCate,
                           billKind, turnoverMode, bandBegin, bandEnd, slot);
}

// Each row can hold three settings: a cost rate (slot 1), a walk-in gain (slot 2) and a designated
// gain (any other slot). The chosen one is emptied where another remains, and rows that have
// nothing else are deleted. A row with a cost rate and a walk-in gain survives slot 1; a row with
// the cost rate alone does not.
void Tdm_DAO::clearEmployeeBandGains(const QString &modeCondition, int jobId, int itemKind, int turnoverCate,
                                     int billKind, int turnoverMode, double bandBegin, double bandEnd, int slot)
{
    // Item kind 0 and category 0 mean no restriction. Bill kind has no such value: a null in the
    // row counts as 1 and the comparison is exact.
    const QString rows = QStringLiteral(
                             "(intEmployeeID in (select intID from Employee where intJobID=:nPersCategory)) and "
                             "(((:intItemKind)=0) or (intItemKind=:intItemKind2)) and "
                             "(((:intTurnoverCate)=0) or (intTurnoverCate=:intTurnoverCate2)) and "
                             "(ifnull(intBillKind,1)=:intBillKind) and ")
        + modeCondition + QStringLiteral("(decBeginTurnover=:fStart) and (decEndTurnover=:fEnd)");
    // The codes come from our own constants, never from the caller.
    const QString walkIn = QStringLiteral("((ifnull(intGainType,0) in (%1,%2)) and (decGainValue is not null))")
                               .arg(commission::GainByRate)
                               .arg(commission::GainByValue);
    // The ifnull and the null test make this true or false but never null. Otherwise a row could
    // fail both the condition and its negation, and neither statement below would touch it.
    const QString designated = QStringLiteral("((ifnull(intGainType_A,0) in (%1,%2)) and (decGainValue_A is not null))")
                                   .arg(commission::GainByRate)
                                   .arg(commission::GainByValue);
    // A rate of 0 counts as not set, just like null.
    const QString cost = QStringLiteral("(ifnull(decCostRate,0)<>0)");

    // The condition names the two settings that are not being cleared. The update does not change
    // them, so the delete after it sees the same answer for each row.
    QString update, keeps;
    if (slot == 1) {
        update = QStringLiteral("decCostRate=null");
        keeps = walkIn + QStringLiteral(" or ") + designated;
    } else if (slot == 2) {
        update = QStringLiteral("intGainType=null,decGainValue=null");
        keeps = designated + QStringLiteral(" or ") + cost;
    } else {
        update = QStringLiteral("intGainType_A=null,decGainValue_A=null");
        keeps = walkIn + QStringLiteral(" or ") + cost;
    }
    auto run = [&](const QString &sql) {
        DaoStatement &s = Statement(sql);
        s.setParam(QStringLiteral("nPersCategory"), jobId);
        s.setParam(QStringLiteral("intItemKind"), itemKind);
        s.setParam(QStringLiteral("intItemKind2"), itemKind);
        s.setParam(QStringLiteral("intTurnoverCate"), turnoverCate);
        s.setParam(QStringLiteral("intTurnoverCate2"), turnoverCate);
        s.setParam(QStringLiteral("intBillKind"), billKind);
        // The placeholder is in the text only when the mode condition is.
        if (!modeCondition.isEmpty())
            s.setParam(QStringLiteral("intTurnoverMode"), turnoverMode);
        s.setParam(QStringLiteral("fStart"), bandBegin);
        s.setParam(QStringLiteral("fEnd"), bandEnd);
        s.exec();
    };
    RunInOwnTrans([&] {
        run(QStringLiteral("update GainTurnoverByArea set %1 where %2 and (%3)").arg(update, rows, keeps));
        // What is left with nothing set goes.
        run(QStringLiteral("delete from GainTurnoverByArea where %1 and not (%2)").arg(rows, keeps));
    });
}

// ---------------------------------------------------------------------------
// Band rules that may apply

std::vector<Tdm_DAO::BandCandidate> Tdm_DAO::GetBandCandidates(int employeeId, bool distTurnoverMode, int itemKind,
                                                            int turnoverCate, int billKind, int turnoverMode)
{
    // Four candidates in one statement: the employee's category rules (1),
    // the job's (2), the employee's whole-turnover rules (3), the job's (4);
    // each in row order, so the first row holding an amount is the rule.
    static const QString sql = [] {
        // Fixes the column positions read below: 0 is the candidate number, 1 the row id, 2 and 3
        // the limits, 4 and 5 the walk-in gain, 6 and 7 the designated gain, 8 the cost rate.
        const QString columns = QStringLiteral(
            ", z.intID, z.decBeginTurnover, z.decEndTurnover, z.intGainType, z.decGainValue, z.intGainType_A, "
            "z.decGainValue_A, z.decCostRate from ");
        // A rule without a mode counts as mode 1 while modes are not told apart. When they are,
        // its mode stays null, which equals nothing, so the rule drops out.
        const QString mode = QStringLiteral(
            "(iif(z.intTurnoverMode is null,iif(@intDistTurnoverMode<>0,null,1),z.intTurnoverMode)=@intTurnoverMode)");
        const QString category = QStringLiteral(
            "((@intItemKind=0) or (z.intItemKind=@intItemKind)) and ((@intTurnoverCate=0) or "
            "(z.intTurnoverCate=@intTurnoverCate)) and (ifnull(z.intBillKind,1)=@intBillKind) and ");
        // The whole-turnover rules do not test the bill kind; only the category rules do.
        const QString general =
            QStringLiteral("(ifnull(z.intItemKind,0)=0) and (ifnull(z.intTurnoverCate,0)=0) and ");
        const QString employee = QStringLiteral("GainTurnoverByArea z where (z.intEmployeeID=@intEmployeeID) and ");
        const QString job = QStringLiteral("GainTurnoverByAreaJob z where (z.intJobID in (select e.intJobID from "
                                           "Employee e where e.intID=@intEmployeeID)) and ");
        // Sorting by the first two columns puts the candidate number first and the row id second,
        // which is the precedence callers rely on.
        return QStringLiteral("select 1") + columns + employee + category + mode + QStringLiteral(" union all select 2")
            + columns + job + category + mode + QStringLiteral(" union all select 3") + columns + employee + general
            + mode + QStringLiteral(" union all select 4") + columns + job + general + mode
            + QStringLiteral(" order by 1, 2");
    }();
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
    SetParam(s, QStringLiteral("intDistTurnoverMode"), distTurnoverMode ? 1 : 0);
    SetParam(s, QStringLiteral("intTurnoverMode"), turnoverMode);
    SetParam(s, QStringLiteral("intItemKind"), itemKind);
    // With neither category no category rule may match.
    SetParam(s, QStringLiteral("intTurnoverCate"), itemKind == 0 && turnoverCate == 0 ? -1 : turnoverCate);
    SetParam(s, QStringLiteral("intBillKind"), billKind);
    std::vector<BandCandidate> rows;
    DaoCursor c = s.open();
    while (c.next()) {
        // The row id is needed for sorting only and is skipped. A null cost rate stays empty, so
        // that it can be told from a rate of 0.
        rows.push_back({c.value(0).toInt(), c.value(2).toDouble(), c.value(3).toDouble(), GainPair(c.value(4), c.value(5)),
                        GainPair(c.value(6), c.value(7)),
                        c.isNull(8) ? std::nullopt : std::optional<double>(c.value(8).toDouble())});
    }
    return rows;
}

} // namespace quellix
