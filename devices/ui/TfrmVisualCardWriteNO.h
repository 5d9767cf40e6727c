#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace quellix {

// Makes visual cards one after another: the prefix and a running number are
// written to each card's stripe by the visual-card module's writer.
class TfrmVisualCardWriteNO : public QDialog
{
    Q_OBJECT

public:
    using Writer = std::function<bool(const QString &)>;
    using Reader = std::function<QString()>;
    TfrmVisualCardWriteNO(Writer writer, Reader readCard, QWidget *parent = nullptr);

    static void Execute(const Writer &writer, const Reader &readCard, QWidget *parent = nullptr);

    QString FullCardNO() const;
    void IncrementCardNO();
    void UpdateCaption();
    void MakeCard();
    void ReadCard();

    QLineEdit *C_Prefix = nullptr;
    QLineEdit *C_CardNO = nullptr;
    QLineEdit *C_FullCardNO = nullptr;
    QCheckBox *C_CardNO_AutoIncrement = nullptr;
    QCheckBox *C_AutoLoopWrite = nullptr;
    QPushButton *B_Make = nullptr;
    QPushButton *B_Read = nullptr;
    QLineEdit *C_CurCardNO = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer *Timer = nullptr;

private:
    Writer m_writer;
    Reader m_readCard;
};

} // namespace quellix
