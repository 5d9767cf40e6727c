#pragma once

#include <QObject>

class QWidget;

namespace quellix {

// The editors' keys between fields: Enter goes to the next field; Left with
// nothing selected and the caret at the start goes to the previous one,
// Right at the end to the next. A date field counts only its caret.
class FieldNavigation : public QObject
{
    Q_OBJECT
public:
    explicit FieldNavigation(QWidget *form);
    void watch(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
};

} // namespace quellix
