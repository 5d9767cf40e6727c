/*
 * Asks for a cut-off time and a backup file, then has TDataClearing remove the data up to that
 * time. The order is fixed: missing parts are reported, the user confirms, the backup is taken,
 * and CutData is called only if the backup succeeded. The clearing is called directly from the
 * button's handler, so its callbacks move the bars and ShowStatus turns the event loop to keep the
 * window painted. setWorking locks the inputs meanwhile.
 */
#include "TfrmClearData.h"

#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/gui/MessageService.h"
#include "core/common/TDataClearing.h"
#include "UBackupDatabase.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quellix {

// Answers an empty string when cancelled. The present path serves both as the starting place and
// as the selected name. A name typed without a suffix gets the given one: day1 with mdbbak becomes
// day1.mdbbak.
std::function<QString(QWidget *, const QString &, const QString &, const QString &, const QString &)>
    TfrmClearData::ChooseSaveFile = [](QWidget *parent, const QString &title, const QString &path,
                                       const QString &filter, const QString &suffix) {
        QFileDialog dialog(parent, title, path, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectFile(path);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };

// The parameter is moved into m_services, so everything below must read the member and not the
// emptied parameter.
TfrmClearData::TfrmClearData(Services services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("数据截断"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 0);
    root->setSpacing(10);

    auto *cutRow = new QHBoxLayout;
    cutRow->addWidget(new QLabel(QStringLiteral("截止时间:"), this));
    // Proposes one year before the services' own now rather than the machine's clock; 29 February
    // gives 28 February of the year before.
    C_BeginCutTime = new QDateTimeEdit(m_services.now.addYears(-1), this);
    C_BeginCutTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    C_BeginCutTime->setCalendarPopup(true);
    C_BeginCutTime->setStyleSheet(QStringLiteral("color: red;"));
    cutRow->addWidget(C_BeginCutTime);
    cutRow->addStretch();
    root->addLayout(cutRow);

    auto *explain = new QLabel(QStringLiteral("将会删除在【截止时间】之前（包含等于截止时间）的数据。\n这些数据包括：\n"
                                              "      1、前台收银数据\n      2、进 销 存数据"),
                               this);
    root->addWidget(explain);

    grpProgress = new QGroupBox(QStringLiteral("进度"), this);
    auto *bars = new QVBoxLayout(grpProgress);
    PB_Sale = new QProgressBar(grpProgress);
    PB_Material = new QProgressBar(grpProgress);
    // These maxima hold only until the first progress callback, which brings its own.
    PB_Sale->setRange(0, 5);
    PB_Sale->setValue(0);
    PB_Material->setRange(0, 2);
    PB_Material->setValue(0);
    bars->addWidget(PB_Sale);
    bars->addWidget(PB_Material);
    grpProgress->setVisible(false);
    root->addWidget(grpProgress);

    root->addWidget(new QLabel(QStringLiteral("备份数据，数据截断之前，系统会自动备份当前所有的数据。\n备份文件位置："), this));
    auto *pathRow = new QHBoxLayout;
    C_Path = new QLineEdit(TDataClearing::ProposedBackupPath(m_services.backupFolder, m_services.now, m_services.zipped), this);
    C_Path->setReadOnly(true);
    C_Path->setMinimumWidth(480);
    C_Path->setToolTip(C_Path->text());
    // The path can be longer than the field shows, so the tooltip follows each change of it.
    connect(C_Path, &QLineEdit::textChanged, C_Path, &QLineEdit::setToolTip);
    btnPath = new QPushButton(QStringLiteral("更改"), this);
    pathRow->addWidget(C_Path, 1);
    pathRow->addWidget(btnPath);
    root->addLayout(pathRow);

    pnlBottom = new QWidget(this);
    auto *buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(0, 6, 0, 6);
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), pnlBottom);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnlBottom);
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addWidget(pnlBottom);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    root->addWidget(StatusBar1);

    setTabOrder(C_BeginCutTime, btnPath);
    setTabOrder(btnPath, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnPath, &QPushButton::clicked, this, &TfrmClearData::btnPathClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmClearData::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window takes the layout's size and cannot be resized by hand; it grows and shrinks by
    // itself as the progress group is shown and hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (m_services.readOnly) {
        btnOK->setEnabled(false);
        btnPath->setEnabled(false);
    }
}

// The services are copied into the dialog, but clearing is held by pointer, so its object must
// live until exec returns.
void TfrmClearData::ShowClearData(const Services &services, QWidget *parent)
{
    TfrmClearData form(services, parent);
    form.exec();
}

void TfrmClearData::ShowStatus(const QString &text)
{
    StatusBar1->showMessage(text);
    // The work holds this thread, so without turning the events here the text and bars would not
    // be repainted. User input is left out, so a click cannot land in the middle of the clearing.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmClearData::setWorking(bool working)
{
    grpProgress->setVisible(working);
    C_BeginCutTime->setEnabled(!working);
    // Disables OK and Cancel together, as both are children of this panel.
    pnlBottom->setEnabled(!working);
    btnPath->setEnabled(!working);
}

void TfrmClearData::btnPathClick()
{
    // The suffix follows the kind of backup, mdbbkz when zipped and mdbbak otherwise, and serves
    // both the filter and the name's default.
    const QString suffix = m_services.zipped ? QStringLiteral("mdbbkz") : QStringLiteral("mdbbak");
    const QString chosen = ChooseSaveFile(this, QStringLiteral("更改数据备份的位置"), C_Path->text(),
                                          QStringLiteral("备份文件 (*.%1)").arg(suffix), suffix);
    if (!chosen.isEmpty())
        C_Path->setText(chosen);
}

// A raised Exception is logged, if there is a log, and turned into false, so the caller has a
// single failure case to handle.
bool TfrmClearData::BackupBeforeCut()
{
    ShowStatus(QStringLiteral("开始备份数据..."));
    bool ok = false;
    try {
        // The copy is taken through SQLite's online backup, so the
        // connections stay open while it runs.
        ok = UBackupDatabase::BackupDatabaseFile(m_services.databaseFile, C_Path->text(), false, this);
    } catch (const Exception &e) {
        if (m_services.log)
            m_services.log(QStringLiteral("数据备份失败: %1").arg(e.message()), 2);
        ok = false;
    }
    ShowStatus(QStringLiteral("数据备份完成!"));
    return ok;
}

void TfrmClearData::btnOKClick()
{
    // The button is already disabled when read-only; this also stops a direct call of the handler.
    if (m_services.readOnly)
        return;
    // Without the parts that keep numbering and balances the clearing would
    // only roll back; say so before a backup is spent on it.
    TDataClearing &clearing = *m_services.clearing;
    const QString missing = clearing.MissingPartsText();
    if (!missing.isEmpty()) {
        MessageService::warning(missing, QStringLiteral("提示"), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定要按截止时间来截断数据吗?"), QStringLiteral("提示"),
                                 MessageService::Buttons::OkCancel, this) != MessageService::Answer::Ok)
        return;
    setWorking(true);
    if (!BackupBeforeCut()) {
        MessageService::warning(QStringLiteral("数据备份失败!"), QStringLiteral("提示"), this);
        // Nothing more may be done here but closing.
        grpProgress->setVisible(false);
        // Enabling the panel brings both buttons back, so OK is then switched off by itself. The
        // cut-off time and the path button stay locked from setWorking.
        pnlBottom->setEnabled(true);
        btnOK->setEnabled(false);
        return;
    }
    PB_Sale->setValue(0);
    PB_Material->setValue(0);
    // The callbacks capture this dialog, while the clearing object belongs to the services and may
    // be used again after the dialog has gone.
    clearing.OnStatus = [this](const QString &s) { ShowStatus(s); };
    // p is the position and m the maximum: 2 of 8 fills a quarter of the bar.
    clearing.OnSaleProgress = [this](int p, int m) {
        PB_Sale->setRange(0, m);
        PB_Sale->setValue(p);
    };
    clearing.OnMaterialProgress = [this](int p, int m) {
        PB_Material->setRange(0, m);
        PB_Material->setValue(p);
    };
    // The progress goes to this dialog only while it clears.
    struct Detach
    {
        TDataClearing &c;
        // A destructor runs on each way out of the handler, including an exception that the catch
        // below does not name.
        ~Detach()
        {
            c.OnStatus = nullptr;
            c.OnSaleProgress = nullptr;
            c.OnMaterialProgress = nullptr;
        }
    } detach{clearing};
    try {
        clearing.CutData(C_BeginCutTime->dateTime());
    } catch (const Exception &e) {
        // The inputs are unlocked and the dialog stays open, so the user can try again; each new
        // attempt takes its own backup first.
        setWorking(false);
        ShowStatus(QString());
        // The text says that nothing was changed, which relies on CutData undoing its work before
        // it raises.
        MessageService::error(QStringLiteral("数据截断失败，数据没有任何改变：%1").arg(e.message()), QStringLiteral("提示"), this);
        return;
    }
    // Logged before the message box, so the entry does not wait for the user to close it.
    if (m_services.log)
        m_services.log(QStringLiteral("!!!操作数据截断完成!!!"), 2);
    MessageService::information(QStringLiteral("数据截断完成!"), QStringLiteral("提示"), this);
    setWorking(false);
    accept();
}

} // namespace quellix
