#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace quellix {

class IRunContext;
class ISMSClient;

// The day's turnover SMS to each employee: a template with 【name】
// placeholders, kept as a run parameter, checked before it is stored and
// filled per employee from the summary's rows.
class DayTurnoverSms
{
public:
    struct Placeholder
    {
        int id;
        QString name;  // without the brackets
        int cate;      // 1 system value, 2 field of the row
        QString field;
    };

    DayTurnoverSms(IRunContext &context, ISMSClient &sms) : m_context(context), m_sms(sms) {}

    static const QString kParam;
    static QString DefaultTemplate();
    static const std::vector<Placeholder> &Placeholders();

    // Raises the first fault: empty, 256 GBK bytes or more, a "【" without
    // its "】", or a name that is no placeholder.
    static void Check(const QString &text);

    // The stored template, else the default.
    QString Template();
    // Checks, then stores the trimmed text.
    void Store(const QString &text);
    void RestoreDefault();

    // One row's text: every placeholder in the template replaced.
    static QString Fill(const QString &format, const SheetRows &rows, std::size_t row, const QDate &day,
                        const QString &shopName);

    // Sends the stored template to each given row's employee with a mobile
    // number; `step` is told each row walked. Returns how many were sent;
    // a failure stops the walk and raises, what went out staying sent.
    int Send(const SheetRows &rows, const std::vector<std::size_t> &which, const QDate &day, const QString &shopName,
             const std::function<void(int done)> &step = {});

private:
    IRunContext &m_context;
    ISMSClient &m_sms;
};

} // namespace quellix
