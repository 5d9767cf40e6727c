#pragma once

#include "sale/ui/SaleItemPickGrid.h"

#include <QDialog>

namespace quellix {

// What the cashier's item pickers share: the picker sees every key first;
// ↑ and ↓ move in the grid, Enter and Space choose, Esc closes, Backspace
// shortens the key and other keys are typed into it.
class SaleItemPicker : public QDialog
{
    Q_OBJECT

public:
    SaleItemPickGrid *Grid() const { return m_grid; }
    // Shows the picker and waits for its answer, like exec() but without
    // making it modal: a modal window would drop the keys the system still
    // sends to the window it blocks, while a pop-up that blocks nothing
    // receives them all.
    int RunPicker();

protected:
    SaleItemPicker(const QStringList &titles, int stretchColumn, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    virtual void choose() = 0;
    virtual void backspace() = 0;
    virtual void typed(const QString &text) = 0;

    SaleItemPickGrid *m_grid = nullptr;
};

} // namespace quellix
