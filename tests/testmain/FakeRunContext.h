#pragma once

#include "core/sys/IRunContext.h"

#include <QHash>
#include <QStringList>

namespace quellix::test {

// Run parameters in memory, a log kept as lines and a clock the test sets.
struct FakeRunContext : IRunContext
{
    QString GetRunParam(const QString &name, const QString &defaultValue) override { return params.value(name, defaultValue); }
    void SetRunParam(const QString &name, const QString &value) override { params.insert(name, value); }
    void Log(const QString &text, int) override { logged << text; }
    QDateTime GetNow() override { return now; }

    QHash<QString, QString> params;
    QStringList logged;
    QDateTime now;
};

} // namespace quellix::test
