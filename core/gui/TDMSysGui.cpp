/*
 * Keeps one please-wait panel up around work that blocks the GUI thread, and loads combo boxes and
 * grid columns from query rows. The static methods share the panel through g_waitForm:
 * ShowWaitForm closes the old panel before making a new one, ShowWaitProgress reuses the panel or
 * makes one, and CloseWaitForm deletes it. The two fill methods do not touch the panel; they run a
 * query and hand its rows to the box or to the column's delegate.
 */
#include "TDMSysGui.h"

#include "PickListDelegate.h"
#include "core/tools/ProgramHome.h"
#include "TfrmWaiting.h"
#include "core/data/Tvx_DataSetTools.h"
#include "UPublicKWGui.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

namespace quellix {

QString TDMSysGui::WaitText;
QString TDMSysGui::WaitAviFile;

namespace {

// Turns null by itself when the user closes the panel and Qt deletes it, so no method holds a
// stale pointer.
QPointer<TfrmWaiting> g_waitForm;

// NULL is false, "true" counts in any case, and other text counts only as a non-zero number: " 1 "
// is true, while "0", "" and "Y" are false.
bool flagIsTrue(const QVariant &v)
{
    if (v.isNull())
        return false;
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double n = s.toDouble(&ok);
    return ok && n != 0.0;
}

} // namespace

TfrmWaiting *TDMSysGui::WaitForm()
{
    return g_waitForm.data();
}

void TDMSysGui::ShowWaitForm()
{
    CloseWaitForm();
    auto *form = new TfrmWaiting(QApplication::activeWindow());
    // A click on the panel's picture closes it from inside, with nobody here to delete it.
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    g_waitForm = form;
    form->setWaitText(WaitText.isEmpty() ? DefaultWaitText() : WaitText);
    const QString avi = WaitAviFile.isEmpty() ? QDir(ProgramHome::path()).filePath(QStringLiteral("AVI/write.avi"))
                                              : WaitAviFile;
    form->setAnimationFile(avi);
    form->show();
    // Paints at once, since the caller's work may keep the event loop from running.
    form->repaint();
    QApplication::processEvents();
}

void TDMSysGui::ShowWaitFormText(const QString &text)
{
    WaitText = text.isEmpty() ? DefaultWaitText() : text;
    ShowWaitForm();
}

void TDMSysGui::ShowWaitProgress(const QString &step, int done, int total)
{
    // Also the case after the user has closed the panel: the next progress step brings up a new
    // one.
    if (!g_waitForm)
        ShowWaitForm();
    TfrmWaiting *form = g_waitForm.data();
    form->setProgress(step, done, total);
    form->repaint();
    // The work runs on this thread: paint, but let no click or key in.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDMSysGui::CloseWaitForm()
{
    if (g_waitForm) {
        TfrmWaiting *form = g_waitForm.data();
        // Cleared first, so code that runs during the close already finds no panel. With the
        // attribute off, close() only hides the panel and the delete below frees it.
        g_waitForm.clear();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->close();
        delete form;
    }
    QApplication::processEvents();
}

int TDMSysGui::FillComboFromSQL(const QSqlDatabase &db, QComboBox *combo, const QString &sql,
                                const QString &displayField, const QString &keyField,
                                const QString &defaultFlagField, const QVariantList &params)
{
    QSqlQuery q = Tvx_DataSetTools::OpenQuery(db, sql, params);
    int result = -1;
    int row = 0;
    while (q.next()) {
        // The first row turns -1 into 0, so an empty result stays apart from one without a
        // default. Flags 0, 1, 1 answer 2, as a later true flag replaces an earlier one. The index
        // counts query rows, and a null combo still gets this answer.
        if (result < 0)
            result = 0;
        if (combo) {
            const QString key = keyField.isEmpty() ? QString() : q.value(keyField).toString();
            UPublicKWGui::AddComboItem(combo, q.value(displayField).toString(), !keyField.isEmpty(), key);
        }
        if (!defaultFlagField.isEmpty() && flagIsTrue(q.value(defaultFlagField)))
            result = row;
        ++row;
    }
    return result;
}

void TDMSysGui::FillColumnPickList(const QSqlDatabase &db, const QString &sql, QTableView *grid, int mode,
                                   const QString &keyField, const QString &displayField, int column,
                                   const QVariantList &params)
{
    if (!grid)
        return;
    auto *delegate = qobject_cast<PickListDelegate *>(grid->itemDelegateForColumn(column));
    // Null when the column has no delegate or one of another type. An existing pick list is
    // reused, so several calls add up unless mode 2 clears it.
    if (!delegate) {
        delegate = new PickListDelegate(grid);
        grid->setItemDelegateForColumn(column, delegate);
    }
    if (mode == 2)
        delegate->clear();
    QSqlQuery q = Tvx_DataSetTools::OpenQuery(db, sql, params);
    while (q.next())
        delegate->add(q.value(displayField).toString(),
                      keyField.isEmpty() ? QString() : q.value(keyField).toString());
    grid->viewport()->update();
}

} // namespace quellix
