#pragma once

#include <QByteArray>

namespace quellix {

// One fingerprint template on its way between the data layer and the
// fingerprint module. `Data` holds the `Size` template bytes followed by 16
// zero bytes, because fingerprint engines read a little past a template's end.
struct TEnrollData
{
    int ID = 0; // the enrolment id or the row key, as the loader says
    QByteArray Data;
    int Size = 0;
};

// An enrolment id with the check word of its template, as the
// synchronisation compares them with the server's.
struct TEnrollCheckWord
{
    int EnrollID = 0;
    qint32 CheckWord = 0;
};

} // namespace quellix
