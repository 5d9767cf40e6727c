/*
 * Puts the save question in front of closing and finds bills for the editors built on this dialog.
 * The question itself comes from the derived askSave and the lookup by code from the caller, while
 * chooseBill runs StockForms::ChooseBill on a list made for that one call.
 */
#include "StockBillDialog.h"

#include "StockForms.h"
#include "TfrmMaterialGoto.h"
#include "core/gui/MessageService.h"

#include <QCloseEvent>

namespace quellix {

void StockBillDialog::closeEvent(QCloseEvent *event)
{
    if (!askSave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

int StockBillDialog::goToCode(const std::function<int(const QString &code)> &idOfCode)
{
    const QString code = TfrmMaterialGoto::Execute(this);
    if (code.isEmpty())
        return 0;
    const int id = idOfCode(code);
    // A negative id counts as not found too and reaches the caller as 0.
    if (id <= 0) {
        MessageService::information(QStringLiteral("没有找到相关数据"), MessageService::hintCaption(), this);
        return 0;
    }
    return id;
}

int StockBillDialog::chooseBill(IQuerySource &source, const QString &sql, const QString &condition,
                                const QList<TQueryField> &fields, bool &startNew)
{
    TfQueryList list(source, this);
    return StockForms::ChooseBill(list, windowTitle(), sql, condition, fields, startNew);
}

} // namespace quellix
