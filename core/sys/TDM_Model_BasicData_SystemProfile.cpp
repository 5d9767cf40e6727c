/*
 * Keeps typed settings in one text column, a row for each id. The typed getters read the raw text
 * through GetValue and parse it, and whatever they cannot read becomes the caller's default, so a
 * missing row and a malformed one look the same to the caller. The typed setters turn their value
 * into text and all end in SetValue, the one place that writes. Nothing is cached here, so each
 * get is a fresh query.
 */
#include "TDM_Model_BasicData_SystemProfile.h"

#include "DbConnection.h"

#include <QRegularExpression>

#include <cmath>

namespace quellix {

// Writes *value only on success; text such as "99999999999" passes the pattern but overflows int,
// so the answer is false and the caller's value stays.
bool TDM_Model_BasicData_SystemProfile::ParseInt(const QString &text, int *value)
{
    // Leading blanks are allowed, trailing ones and letters are not.
    QString t = text;
    while (!t.isEmpty() && t.front().isSpace())
        t.remove(0, 1);
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(t).hasMatch())
        return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

bool TDM_Model_BasicData_SystemProfile::ParseFloat(const QString &text, double *value)
{
    const QString t = text.trimmed();
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString TDM_Model_BasicData_SystemProfile::FloatToText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as "0.3". Large values
    // come out like "1e+20", which ParseFloat reads back.
    return QString::number(value, 'g', 15);
}

QString TDM_Model_BasicData_SystemProfile::GetValue(int id) const
{
    return m_db.scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=?"), {id}).toString();
}

bool TDM_Model_BasicData_SystemProfile::GetBool(int id, bool defaultValue) const
{
    const QString v = GetValue(id);
    if (v == QLatin1String("0"))
        return false;
    if (v == QLatin1String("1") || v == QLatin1String("T") || v == QLatin1String("True"))
        return true;
    return defaultValue;
}

int TDM_Model_BasicData_SystemProfile::GetInt(int id, int defaultValue) const
{
    const QString v = GetValue(id);
    int result = defaultValue;
    if (v.isEmpty() || !ParseInt(v, &result))
        return defaultValue;
    return result;
}

double TDM_Model_BasicData_SystemProfile::GetFloat(int id, double defaultValue) const
{
    const QString v = GetValue(id);
    double result = defaultValue;
    if (v.isEmpty() || !ParseFloat(v, &result))
        return defaultValue;
    return result;
}

void TDM_Model_BasicData_SystemProfile::SetValue(int id, const QString &category, const QString &key, const QString &value)
{
    DbTransaction tx(m_db);
    // The update goes first and its row count decides whether an insert is needed; both stand in
    // one transaction.
    const int changed = m_db.exec(QStringLiteral("update BasicData_SystemProfile set vhrValue=? where intID=?"), {value, id});
    if (changed == 0)
        m_db.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) values (?, ?, ?, ?)"),
                  {id, category, key, value});
    tx.commit();
}

void TDM_Model_BasicData_SystemProfile::SetBool(int id, const QString &category, const QString &key, bool flag)
{
    SetValue(id, category, key, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

void TDM_Model_BasicData_SystemProfile::SetInt(int id, const QString &category, const QString &key, int value)
{
    SetValue(id, category, key, QString::number(value));
}

void TDM_Model_BasicData_SystemProfile::SetFloat(int id, const QString &category, const QString &key, double value)
{
    SetValue(id, category, key, FloatToText(value));
}

} // namespace quellix
