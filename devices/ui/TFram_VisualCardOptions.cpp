/*
 * Builds the options frame for one of two printers and the modal dialog around it. The constructor
 * creates just the controls its device needs, and showOptions and read use C_ByteSize and
 * C_Printer to tell which set exists. LoadOptions keeps the facade's values in m_loaded and shows
 * them; read lays the controls over m_loaded, and SaveOptions writes the result back. LoadOptions
 * therefore has to come before read, which the dialog ensures by calling it in its constructor.
 */
#include "TFram_VisualCardOptions.h"

#include "devices/TDM_VisualCard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace quellix {

namespace {

// The number boxes take any value the printer may need.
QSpinBox *unboundedNumber(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // A QSpinBox starts with the range 0 to 99, which would cut a baud rate of 9600 down to 99.
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    box->setMinimumWidth(120);
    return box;
}

} // namespace

VisualCardOptionFrame::VisualCardOptionFrame(TDM_VisualCard &visual, int device, const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_visual(visual), m_device(device)
{
    const bool rcpv11 = device == VisualCardOptions::Rcpv11;
    auto *form = new QFormLayout(this);
    C_ComIndex = new QComboBox(this);
    // The port number is stored as item data: COM3 sits at index 2 but carries 3, and showOptions
    // and read go by the data.
    for (int port = 1; port <= 15; ++port)
        C_ComIndex->addItem(QStringLiteral("COM%1").arg(port), port);
    form->addRow(QStringLiteral("串口号"), C_ComIndex);
    C_BaudRate = unboundedNumber(this);
    form->addRow(QStringLiteral("波特率"), C_BaudRate);
    // Created before the branch because both printers fill it, though its row is added after the
    // serial rows.
    C_PrintMode = new QComboBox(this);
    if (rcpv11) {
        // The index of an entry is the printMode value, so the order of the texts matters; the
        // Rcpv11 default of 1 picks 纵向打印.
        C_PrintMode->addItems({QStringLiteral("横向打印"), QStringLiteral("纵向打印")});
    } else {
        C_ByteSize = unboundedNumber(this);
        form->addRow(QStringLiteral("数据位"), C_ByteSize);
        C_ParityIndex = unboundedNumber(this);
        form->addRow(QStringLiteral("奇偶校验"), C_ParityIndex);
        C_TimeOut = unboundedNumber(this);
        form->addRow(QStringLiteral("操作超时"), C_TimeOut);
        C_DsrCheck = new QCheckBox(QStringLiteral("检查DSR"), this);
        form->addRow(QString(), C_DsrCheck);
        C_PrintMode->addItems({QStringLiteral("垂直方向重写打印"), QStringLiteral("水平方向重写打印"),
                               QStringLiteral("垂直方向追加打印"), QStringLiteral("水平方向追加打印")});
    }
    form->addRow(QStringLiteral("打印方式"), C_PrintMode);
    C_PrintOriginX = unboundedNumber(this);
    form->addRow(QStringLiteral("X起始坐标"), C_PrintOriginX);
    C_PrintOriginY = unboundedNumber(this);
    form->addRow(QStringLiteral("Y起始坐标"), C_PrintOriginY);
    if (rcpv11) {
        C_Printer = new QLineEdit(this);
        form->addRow(QStringLiteral("打印机"), C_Printer);
        C_FontName = new QFontComboBox(this);
        form->addRow(QStringLiteral("字体"), C_FontName);
        C_FontSize = unboundedNumber(this);
        form->addRow(QStringLiteral("字体大小"), C_FontSize);
    } else {
        C_PrintRowHeight = unboundedNumber(this);
        form->addRow(QStringLiteral("行高"), C_PrintRowHeight);
    }
    auto *tracks = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    const QString trackNames[3] = {QStringLiteral("磁轨1"), QStringLiteral("磁轨2"), QStringLiteral("磁轨3")};
    for (int t = 0; t < 3; ++t) {
        // Element t stands for track t + 1.
        C_Track[t] = new QRadioButton(trackNames[t], this);
        group->addButton(C_Track[t]);
        tracks->addWidget(C_Track[t]);
    }
    // addRow takes ownership of the track layout, which was made without a parent.
    form->addRow(QStringLiteral("选择磁轨"), tracks);
    if (rcpv11) {
        C_UseRfidCard = new QCheckBox(QStringLiteral("使用射频卡(M1)"), this);
        form->addRow(QString(), C_UseRfidCard);
    }
}

void VisualCardOptionFrame::showOptions(const VisualCardOptions &o)
{
    // findData gives -1 for a port outside COM1 to COM15, which clears the selection; read then
    // leaves the stored port as it is.
    const int port = C_ComIndex->findData(o.comIndex);
    C_ComIndex->setCurrentIndex(port);
    C_BaudRate->setValue(o.baudRate);
    // A mode without an entry also shows as no selection, so saving does not replace it with 0.
    C_PrintMode->setCurrentIndex(o.printMode >= 0 && o.printMode < C_PrintMode->count() ? o.printMode : -1);
    C_PrintOriginX->setValue(o.originX);
    C_PrintOriginY->setValue(o.originY);
    if (C_ByteSize) {
        C_ByteSize->setValue(o.byteSize);
        C_ParityIndex->setValue(o.parityIndex);
        C_TimeOut->setValue(o.timeOut);
        C_DsrCheck->setChecked(o.dsrCheck);
        C_PrintRowHeight->setValue(o.rowHeight);
    }
    if (C_Printer) {
        C_Printer->setText(o.printer);
        // setEditText keeps the name of a font that is not installed, which has no list entry to
        // select.
        C_FontName->setEditText(o.fontName);
        C_FontSize->setValue(o.fontSize);
        C_UseRfidCard->setChecked(o.useRfidCard);
    }
    C_Track[VisualCardOptions::NormalTrack(o.trackNo) - 1]->setChecked(true);
}

VisualCardOptions VisualCardOptionFrame::read() const
{
    // Starting from m_loaded carries along the settings that this device has no control for.
    VisualCardOptions o = m_loaded;
    // A port missing from the list keeps the stored one.
    if (C_ComIndex->currentIndex() >= 0)
        o.comIndex = C_ComIndex->currentData().toInt();
    o.baudRate = C_BaudRate->value();
    if (C_PrintMode->currentIndex() >= 0)
        o.printMode = C_PrintMode->currentIndex();
    o.originX = C_PrintOriginX->value();
    o.originY = C_PrintOriginY->value();
    if (C_ByteSize) {
        o.byteSize = C_ByteSize->value();
        o.parityIndex = C_ParityIndex->value();
        o.timeOut = C_TimeOut->value();
        o.dsrCheck = C_DsrCheck->isChecked();
        o.rowHeight = C_PrintRowHeight->value();
    }
    if (C_Printer) {
        o.printer = C_Printer->text();
        o.fontName = C_FontName->currentText();
        o.fontSize = C_FontSize->value();
        o.useRfidCard = C_UseRfidCard->isChecked();
    }
    // Button 0 needs no test: track 1 is the result when neither of the others is checked.
    o.trackNo = C_Track[1]->isChecked() ? 2 : C_Track[2]->isChecked() ? 3 : 1;
    return o;
}

void VisualCardOptionFrame::LoadOptions()
{
    m_loaded = VisualCardOptions::Load(m_visual);
    showOptions(m_loaded);
}

// The defaults are laid over the current controls and merely shown. m_loaded and the facade stay
// unchanged, so cancelling discards them.
void VisualCardOptionFrame::LoadDefaults() { showOptions(VisualCardOptions::Defaults(m_device, read())); }

void VisualCardOptionFrame::SaveOptions() { read().Save(m_visual, m_device); }

TFram_RDVCP_Option::TFram_RDVCP_Option(TDM_VisualCard &visual, QWidget *parent)
    : VisualCardOptionFrame(visual, VisualCardOptions::Rcpv11, QStringLiteral("荣大可视卡打印参数"), parent)
{
}

TFram_VisualCard_Option::TFram_VisualCard_Option(TDM_VisualCard &visual, QWidget *parent)
    : VisualCardOptionFrame(visual, VisualCardOptions::Smj, QStringLiteral("思达可视卡打印机参数"), parent)
{
}

VisualCardOptionDialog::VisualCardOptionDialog(VisualCardOptionFrame *frame, const QString &caption, QWidget *parent)
    : QDialog(parent), Frame(frame)
{
    setWindowTitle(caption);
    // The subclasses pass a newly made frame without naming a parent; from here on the dialog owns
    // it and deletes it.
    Frame->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame);
    auto *buttons = new QDialogButtonBox(this);
    // ResetRole does not close the dialog, so the defaults can be looked over before 确定 stores
    // them.
    B_Defaults = buttons->addButton(QStringLiteral("载入默认值"), QDialogButtonBox::ResetRole);
    B_OK = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    B_Cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(B_Defaults, &QPushButton::clicked, Frame, &VisualCardOptionFrame::LoadDefaults);
    // Saving comes before accept, so the settings are already in the facade when exec returns.
    connect(B_OK, &QPushButton::clicked, this, [this] {
        Frame->SaveOptions();
        accept();
    });
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    Frame->LoadOptions();
}

// A device other than the two tested opens nothing. exec blocks until the dialog closes, and the
// dialog and its frame are destroyed at the end of the branch.
void VisualCardOptionDialog::Execute(TDM_VisualCard &visual, int device, QWidget *parent)
{
    if (device == VisualCardOptions::Rcpv11) {
        TfrmRDVCP_Option dialog(visual, parent);
        dialog.exec();
    } else if (device == VisualCardOptions::Smj) {
        TfrmSMJVisualCard_Option dialog(visual, parent);
        dialog.exec();
    }
}

TfrmRDVCP_Option::TfrmRDVCP_Option(TDM_VisualCard &visual, QWidget *parent)
    : VisualCardOptionDialog(new TFram_RDVCP_Option(visual), QStringLiteral("设置参数"), parent)
{
}

TfrmSMJVisualCard_Option::TfrmSMJVisualCard_Option(TDM_VisualCard &visual, QWidget *parent)
    : VisualCardOptionDialog(new TFram_VisualCard_Option(visual), QStringLiteral("设备参数配制"), parent)
{
}

} // namespace quellix
