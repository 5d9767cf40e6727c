#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quellix::test {

// The tables a statement names under another name ("from Sale_BillEntry l",
// "join Sale_Bill as b", "update Sale_Bill u"), by that name in lower case,
// read by the statement's own grammar: the names after from, join, update
// and into, and after each comma of a from list. SQLite's plan names such a
// table by its alias alone ("SCAN l"). One alias given to different tables
// in different parts of a statement stands for each of them.
QHash<QString, QStringList> aliasesOf(const QString &sql);

} // namespace quellix::test
