#pragma once

#include <QObject>

class QLineEdit;

namespace quellix {

// Makes an amount box select its whole text when it takes the focus, by Tab
// or by a click, so that what is typed replaces a pre-filled amount (the
// credited amount copied from the paid one) instead of being added to it.
class SelectOnEntry : public QObject
{
public:
    // The filter lives as the box's child.
    static void Install(QLineEdit *edit);
    // Gives the box the focus with its text selected, and the next click into
    // it (it already has the focus, so no entry comes) selects it again: after
    // a question sends the user back to correct an amount, a click never
    // appends to the amount.
    static void Reselect(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SelectOnEntry(QLineEdit *edit);

    QLineEdit *m_edit;
};

} // namespace quellix
