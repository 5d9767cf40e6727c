#pragma once

#include <QDialog>

class QLineEdit;

namespace quellix {

// The small dialog that asks for a bill code ("转到").
class TfrmMaterialGoto : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMaterialGoto(QWidget *parent = nullptr);
    // The code typed, empty when cancelled.
    static QString Execute(QWidget *parent = nullptr);
    // Tests answer instead of the dialog while set.
    static inline std::function<QString()> ScriptedAnswer;
    QLineEdit *edtCode = nullptr;
};

} // namespace quellix
