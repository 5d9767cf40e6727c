#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace quellix {

// What the dispatcher hands the opener of one function: the number, the
// user's right on it, where to parent the form, the functions already
// running around it, and a message the opener leaves when it ends without
// running (the caller shows it).
struct FunctionCall
{
    int functionId = 0;
    int purviewLevel = 1;     // 1 full, 2 read-only (0 never reaches an opener)
    bool readOnly = false;    // right 2 on a form: open it read-only (commands never get it)
    QWidget *parent = nullptr;
    QString message;
    // Functions still open when this one started, outermost first: a
    // function opened from inside another may behave differently.
    QList<int> runningAround;

    bool StartedInside(int functionId) const { return runningAround.contains(functionId); }
};

} // namespace quellix
