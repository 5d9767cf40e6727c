#pragma once

#include "core/widgets/TfQueryList.h"

#include <QDialog>

#include <functional>

class QCloseEvent;

namespace quellix {

// What the stock bill editors (the stock bills and the stock-taking bills)
// share: closing asks whether to save first, "转到" finds a bill by its
// code, and "查找" chooses one from the find list.
class StockBillDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // Asks whether to save a changed bill; false when the user cancelled.
    virtual bool askSave() = 0;
    void closeEvent(QCloseEvent *event) override;

    // "转到": the bill of the code the user typed, found by `idOfCode`; 0
    // when cancelled or (after saying so) when there is none.
    int goToCode(const std::function<int(const QString &code)> &idOfCode);
    // "查找": the bill chosen from the find list (0 for none); `startNew`
    // when the user asked for a new one instead.
    int chooseBill(IQuerySource &source, const QString &sql, const QString &condition, const QList<TQueryField> &fields,
                   bool &startNew);
};

} // namespace quellix
