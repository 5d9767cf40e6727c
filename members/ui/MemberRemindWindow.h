#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// What the SMS reminder windows share: a range of two numbers, the find,
// send-one and send-all commands and close, the grid of the rows found
// following the table's current row, and the hint line under it. A window
// adds its columns, its look-up and the SMS text.
class MemberRemindWindow : public QDialog
{
    Q_OBJECT

public:
    // What tells one reminder window from another on screen.
    struct Captions
    {
        QString objectName;
        QString title;
        QString range;   // before the range's first edit
        QString sendOne;
        QString sendAll;
        QString hint;    // the line under the grid
        int editWidth = 80;
        // A status line of the look-up stands before the hint.
        bool statusLine = false;
    };

    virtual void Load() = 0;
    // The reminder SMS to the current row's mobile, or to every row's.
    void SendCurrent();
    void SendAll();

    QLineEdit *BeginEdit() const { return m_begin; }
    QLineEdit *EndEdit() const { return m_end; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *Button(const QString &caption) const { return MemberGrid::Button(this, caption); }

protected:
    MemberRemindWindow(MemberFormServices services, const Captions &captions, QWidget *parent);

    void setColumns(const QList<MemberGrid::Column> &columns, const QString &gridName);
    void refresh();
    // Shows the window modally after a first look-up.
    void run();
    // The SMS of the current row and the one sent to all rows.
    virtual QString currentText() const = 0;
    virtual QString allText() const = 0;

    MemberFormServices m_s;
    MemTable m_rows;
    QList<MemberGrid::Column> m_columns;
    QLineEdit *m_begin;
    QLineEdit *m_end;
    QLabel *m_status = nullptr;
    QTableWidget *m_grid;
    // The commands' bar, ending in a stretch.
    QHBoxLayout *m_bar;
};

} // namespace quellix
