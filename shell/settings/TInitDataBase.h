#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class TDMSys;
class Tdm_Common;

// One statement of the data initialisation: the area it belongs to, the
// table it empties (for the progress line), the statement, and the tables it
// needs; a statement whose tables the database does not have yet is passed
// over, as there is nothing of them to empty.
struct InitStatement
{
    int category = 0;
    QString table;
    QString sql;
    QString remark;
    QStringList needs;
    // A statement that queues deletions on the server: the queue's table tag.
    QString queueTag;
};

// The data initialisation: empties chosen areas of the shop's database so
// that a shop can start afresh, after an optional backup. Every chosen
// statement runs in one transaction under the database lock, so a failure
// leaves the database as it was; server deletions are queued once per row
// however often the initialisation runs.
class TInitDataBase
{
public:
    TInitDataBase(TDMSys &sys, Tdm_Common &common);

    // The areas as the selection panel holds them: caption, area number,
    // ticked when the wizard opens.
    struct Area
    {
        QString caption;
        int number;
        bool ticked;
    };
    static QList<Area> Areas();
    static constexpr int ServerOptionTag = 100;
    static QList<InitStatement> Statements();
    // The areas that must go with an area because their rows name its rows.
    static QList<int> Required(int area);
    // The chosen areas with every area they require, in the panel's order
    // (the server option's tag last).
    static QList<int> Closure(const QList<int> &areas);
    // The question asked before a run: every chosen area by its caption and
    // what else goes with it, and the server's rows when they go too.
    static QString Confirmation(const QList<int> &areas, bool serverOption);

    // Home + "Init" + "yyyyMMdd HHmm" + ".mdbbkz" (".mdbbak" when backups
    // are not compressed).
    QString BackupFileName(const QDateTime &now);
    // Copies the database to `target` with both connections closed, and
    // opens them again whatever happened; raises the reason on failure.
    void Backup(const QString &target);

    // Progress of a run: called before each statement with its remark, and
    // after each area.
    struct Progress
    {
        std::function<void(const InitStatement &)> before;
        std::function<void(const InitStatement &)> after;
        std::function<void()> areaDone;
    };
    // Runs the statements of `areas` in the given order (the server option's
    // tag counts as an area without statements); raises the database's
    // error with nothing changed.
    void Run(const QList<int> &areas, bool serverOption, const Progress &progress = {});

private:
    bool hasTable(const QString &table);

    TDMSys &m_sys;
    Tdm_Common &m_common;
};

} // namespace quellix
