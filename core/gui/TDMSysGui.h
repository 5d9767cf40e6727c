#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

class QComboBox;
class QTableView;

namespace quellix {

class TfrmWaiting;

// The widget half of TDMSys's services for forms (the data module itself
// includes no widget): the one please-wait panel around long work on the GUI
// thread, and filling combo boxes and grid pick lists from SQL.
class TDMSysGui
{
public:
    TDMSysGui() = delete;

    // The message of the please-wait panel; empty means the default. Keeps
    // its last value.
    static QString WaitText;
    // The animation file; empty means the home's "AVI/write.avi".
    static QString WaitAviFile;
    static QString DefaultWaitText() { return QStringLiteral("正在处理,请稍等... ..."); }

    // Closes a panel still shown, shows a new one with the wait text, paints
    // it and lets pending events run.
    static void ShowWaitForm();
    static void ShowWaitFormText(const QString &text);
    // Shows the step and how far it is on the panel (one is shown with the
    // wait text when none is up) and paints it at once; input waits.
    static void ShowWaitProgress(const QString &step, int done, int total);
    // Safe when no panel is shown; always lets pending events run.
    static void CloseWaitForm();
    // The panel on screen, or null.
    static TfrmWaiting *WaitForm();

    // One item per row: the display text, or "text(key)" when the box holds
    // that text already (the item count instead of the key without a key
    // field); keys go to the items' data. Answers -1 when no row came back,
    // else the index of the last row whose default-flag field is true (0 when
    // none or no flag field). SQL errors raise quellix::Exception.
    static int FillComboFromSQL(const QSqlDatabase &db, QComboBox *combo, const QString &sql,
                                const QString &displayField, const QString &keyField = QString(),
                                const QString &defaultFlagField = QString(), const QVariantList &params = {});

    // Fills the pick list of a grid column (mode 2 clears it first): the
    // column shows the display texts and stores the keys.
    static void FillColumnPickList(const QSqlDatabase &db, const QString &sql, QTableView *grid, int mode,
                                   const QString &keyField, const QString &displayField, int column,
                                   const QVariantList &params = {});
};

} // namespace quellix
