#pragma once

#include <QString>

namespace quellix {

class DbConnection;

// The settings store: the shop's settings are rows of BasicData_SystemProfile
// addressed by a fixed id, shared by every workstation of the shop. Each area
// owns its ids; this class reads and writes any of them with the row
// encodings every area agrees on (booleans "1"/"0", decimal integers, floats
// with "." as the separator).
class TDM_Model_BasicData_SystemProfile
{
public:
    explicit TDM_Model_BasicData_SystemProfile(DbConnection &db) : m_db(db) {}

    // '' when there is no such row.
    QString GetValue(int id) const;
    // "0" false; "1", "T", "True" (with case) true; anything else the default.
    bool GetBool(int id, bool defaultValue) const;
    // Empty or not an integer: the default.
    int GetInt(int id, int defaultValue) const;
    // Empty or not a number: the default.
    double GetFloat(int id, double defaultValue) const;

    // Edits the row, or appends it with this category and key; an existing
    // row keeps its category and key.
    void SetValue(int id, const QString &category, const QString &key, const QString &value);
    void SetBool(int id, const QString &category, const QString &key, bool flag);
    void SetInt(int id, const QString &category, const QString &key, int value);
    void SetFloat(int id, const QString &category, const QString &key, double value);

    // The text encodings, for modules that read the table themselves.
    static bool ParseInt(const QString &text, int *value);
    static bool ParseFloat(const QString &text, double *value);
    static QString FloatToText(double value);

private:
    DbConnection &m_db;
};

} // namespace quellix
