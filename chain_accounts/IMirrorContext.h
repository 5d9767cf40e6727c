#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// What the card data mirror takes from the program: the business clock, the
// log and whether the chain server can be called now. Called from the
// mirror's own threads as well; start-up implements it, tests give their own.
class IMirrorContext
{
public:
    virtual ~IMirrorContext() = default;

    virtual QDateTime Now() = 0;
    virtual void Log(const QString &text, int level) = 0;
    virtual bool CanRemoteCall() = 0;
};

// Who shows what the mirror has to say to the user, on the GUI thread: the
// notice of a replayed booking the server refused, a Yes/No question, an
// information, and the full-sync dialog (opened modally, freed afterwards).
// Without one the mirror says nothing and takes every answer as No.
class IMirrorPrompts
{
public:
    virtual ~IMirrorPrompts() = default;

    virtual void ReplayNotice(const QString &text) = 0;
    virtual bool AskYesNo(const QString &question) = 0;
    virtual void ShowInfo(const QString &text) = 0;
    virtual void ShowFullSyncDialog() = 0;
};

} // namespace quellix
