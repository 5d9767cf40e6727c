#pragma once

#include <QDialog>

class QSpinBox;

namespace quellix {

// "报表设置": the row height of a report's grid.
class TfReprotGridSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfReprotGridSet(QWidget *parent = nullptr);

    // Shows the dialog with `height`; true and the edited height after "确定".
    static bool Execute(int &height, QWidget *parent = nullptr);

    QSpinBox *spnHeight = nullptr;
};

} // namespace quellix
