#pragma once

#include "devices/VisualCardOptions.h"

#include <QDialog>
#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quellix {

class TDM_VisualCard;

// The [VisualCard] keys of one printer as controls. The RCPV11 frame and the
// SMJ frame show different keys; what a frame does not show it neither loads
// nor writes.
class VisualCardOptionFrame : public QGroupBox
{
    Q_OBJECT

public:
    void LoadOptions();
    void LoadDefaults();
    void SaveOptions();

    int Device() const { return m_device; }

    QComboBox *C_ComIndex = nullptr;
    QSpinBox *C_BaudRate = nullptr;
    QSpinBox *C_ByteSize = nullptr;
    QSpinBox *C_ParityIndex = nullptr;
    QSpinBox *C_TimeOut = nullptr;
    QCheckBox *C_DsrCheck = nullptr;
    QComboBox *C_PrintMode = nullptr;
    QSpinBox *C_PrintOriginX = nullptr;
    QSpinBox *C_PrintOriginY = nullptr;
    QSpinBox *C_PrintRowHeight = nullptr;
    QLineEdit *C_Printer = nullptr;
    QFontComboBox *C_FontName = nullptr;
    QSpinBox *C_FontSize = nullptr;
    QRadioButton *C_Track[3] = {};
    QCheckBox *C_UseRfidCard = nullptr;

protected:
    VisualCardOptionFrame(TDM_VisualCard &visual, int device, const QString &title, QWidget *parent);

private:
    void showOptions(const VisualCardOptions &options);
    VisualCardOptions read() const;

    TDM_VisualCard &m_visual;
    int m_device;
    // What the frame was loaded with, so keys it does not show pass through.
    VisualCardOptions m_loaded;
};

class TFram_RDVCP_Option : public VisualCardOptionFrame
{
    Q_OBJECT
public:
    explicit TFram_RDVCP_Option(TDM_VisualCard &visual, QWidget *parent = nullptr);
};

class TFram_VisualCard_Option : public VisualCardOptionFrame
{
    Q_OBJECT
public:
    explicit TFram_VisualCard_Option(TDM_VisualCard &visual, QWidget *parent = nullptr);
};

// The options dialog of one printer: loads when shown, "载入默认值" fills the
// defaults without storing, "确定" stores and closes; any other way out
// stores nothing.
class VisualCardOptionDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens the dialog of the printer kind (1 SMJ, 2 RCPV11) modally.
    static void Execute(TDM_VisualCard &visual, int device, QWidget *parent = nullptr);

    VisualCardOptionFrame *Frame = nullptr;
    QPushButton *B_Defaults = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;

protected:
    VisualCardOptionDialog(VisualCardOptionFrame *frame, const QString &caption, QWidget *parent);
};

class TfrmRDVCP_Option : public VisualCardOptionDialog
{
    Q_OBJECT
public:
    explicit TfrmRDVCP_Option(TDM_VisualCard &visual, QWidget *parent = nullptr);
};

class TfrmSMJVisualCard_Option : public VisualCardOptionDialog
{
    Q_OBJECT
public:
    explicit TfrmSMJVisualCard_Option(TDM_VisualCard &visual, QWidget *parent = nullptr);
};

} // namespace quellix
