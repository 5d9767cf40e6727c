#include "FailureLog.h"

#include "Exceptions.h"
#include "ProgramHome.h"
#include "TLog.h"

#include <QDateTime>

#include <exception>

namespace quellix {

QString FailureLog::CurrentText()
{
    try {
        throw;
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void FailureLog::Write(const QString &where, const QString &text)
{
    // The computer's clock: this line is written where no business clock
    // may exist yet (a worker ending, a connection failing at start-up).
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss "))
                         + where + QStringLiteral("：") + text;
    TLog::WriteLog(ProgramHome::file(QStringLiteral("Log.txt")), line);
}

void FailureLog::WriteCurrent(const QString &where)
{
    Write(where, CurrentText());
}

} // namespace quellix
