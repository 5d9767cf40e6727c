/*
 * Drives a wizard that offers a database backup and then empties the areas the user ticked. Each
 * click on the next button lands in btn_NextClick, which picks the work by m_step: backupStep
 * moves it from 1 to 2, runStep from 2 to 3 and closes the dialog. A step that returns early
 * leaves m_step alone, so the next click repeats it. The boxes and their area numbers sit in two
 * parallel lists that the constructor fills and runStep reads back by index.
 */
#include "TfrmInitDataBase.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmInitDataBase::TfrmInitDataBase(TDMSys &sys, Tdm_Common &common, QWidget *parent)
    : QDialog(parent), m_sys(sys), m_common(common), m_init(sys, common)
{
    setWindowTitle(QStringLiteral("系统初始化"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    panel = new QGroupBox(QStringLiteral("选择需要初始化的数据"), this);
    auto *grid = new QGridLayout(panel);
    int i = 0;
    // Three boxes go in a row: the fifth area (i = 4) lands in row 1, column 1. Box and number are
    // appended together, so one index fits both lists.
    for (const TInitDataBase::Area &area : TInitDataBase::Areas()) {
        auto *box = new QCheckBox(area.caption, panel);
        box->setChecked(area.ticked);
        grid->addWidget(box, i / 3, i % 3);
        m_areaBoxes << box;
        m_areaNumbers << area.number;
        ++i;
    }
    CheckBox_ClearDataFromSvr = new QCheckBox(QStringLiteral("同时删除服务端上对应的数据(当前仅支持项目和员工部分)"), panel);
    // (i + 2) / 3 is the number of rows used, rounded up: seven areas fill rows 0 to 2, and (7 +
    // 2) / 3 = 3 is the first free row.
    grid->addWidget(CheckBox_ClearDataFromSvr, (i + 2) / 3, 0, 1, 3);
    btn_SelAll = new QPushButton(QStringLiteral("全选"), panel);
    grid->addWidget(btn_SelAll, (i + 2) / 3 + 1, 0);

    m_progressBox = new QGroupBox(QStringLiteral("详细"), this);
    auto *detail = new QVBoxLayout(m_progressBox);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("进度："), m_progressBox));
    progress = new QProgressBar(m_progressBox);
    bar->addWidget(progress, 1);
    detail->addLayout(bar);
    title = new QLabel(m_progressBox);
    result = new QLabel(m_progressBox);
    result->setWordWrap(true);
    detail->addWidget(title);
    detail->addWidget(result);
    m_progressBox->hide();

    btn_Next = new QPushButton(QStringLiteral("下一步"), this);
    btn_Close = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Next);
    buttons->addWidget(btn_Close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_progressBox);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(560, 320);

    connect(btn_Next, &QPushButton::clicked, this, [this] { btn_NextClick(); });
    connect(btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_SelAll, &QPushButton::clicked, this, [this] { btn_SelAllClick(); });
}

void TfrmInitDataBase::ShowInitDataBase(TDMSys &sys, Tdm_Common &common, bool readOnly, QWidget *parent)
{
    TfrmInitDataBase wizard(sys, common, parent);
    // Both steps are started through this button, so switching it off leaves a read-only user
    // nothing to run.
    wizard.btn_Next->setEnabled(!readOnly);
    wizard.exec();
}

void TfrmInitDataBase::btn_SelAllClick()
{
    for (QCheckBox *box : m_areaBoxes) {
        if (!box->isHidden())
            box->setChecked(true);
    }
}

void TfrmInitDataBase::btn_NextClick()
{
    // The steps call processEvents, which could deliver a second click while the first is still
    // being handled.
    btn_Next->setEnabled(false);
    if (m_step == 1)
        backupStep();
    else if (m_step == 2)
        runStep();
    // m_step is read again because the step may have moved it. Disabling the button took its focus
    // away, so it is given back for keyboard use.
    btn_Next->setEnabled(m_step != 3);
    if (m_step != 3)
        btn_Next->setFocus();
}

void TfrmInitDataBase::backupStep()
{
    panel->hide();
    m_progressBox->show();
    if (MessageService::question(QStringLiteral("是否备份数据库?"), MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        == MessageService::Answer::Yes) {
        progress->setRange(0, 2);
        progress->setValue(1);
        title->setText(QStringLiteral("数据备份"));
        const QString target = m_init.BackupFileName(m_sys.GetNow());
        result->setText(QStringLiteral("备份到：") + QFileInfo(target).absoluteFilePath());
        // Lets the labels paint before the backup call, which runs in this same thread.
        QCoreApplication::processEvents();
        try {
            m_init.Backup(target);
        } catch (const Exception &e) {
            // Nothing is deleted without the backup that was asked for: the
            // wizard stays on this step, so "下一步" asks again.
            MessageService::information(e.message(), MessageService::hintCaption(), this);
            return;
        }
        progress->setValue(2);
        title->setText(QStringLiteral("数据备份成功"));
    }
    m_step = 2;
    btn_Next->setText(QStringLiteral("开始初始化"));
}

void TfrmInitDataBase::runStep()
{
    QList<int> areas;
    for (int i = 0; i < m_areaBoxes.size(); ++i) {
        // isHidden tells whether the box itself was hidden. isVisible would be false for every box
        // here, since backupStep has already hidden the panel around them.
        if (!m_areaBoxes[i]->isHidden() && m_areaBoxes[i]->isChecked())
            areas << m_areaNumbers[i];
    }
    const bool server = CheckBox_ClearDataFromSvr->isChecked();
    if (areas.isEmpty()) {
        MessageService::information(QStringLiteral("请选择需要初始化的数据!"), MessageService::hintCaption(), this);
        return;
    }
    // The last word before anything is deleted names everything that goes,
    // the areas whose rows name the chosen ones included.
    if (MessageService::question(TInitDataBase::Confirmation(areas, server), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // The closure is taken before the server tag is added, because the tag is no area. With three
    // areas after the closure plus the tag, the bar runs from 0 to 4.
    areas = TInitDataBase::Closure(areas);
    // The server option counts as one step of the bar; no statement has its tag.
    if (server)
        areas << TInitDataBase::ServerOptionTag;
    progress->setRange(0, int(areas.size()));
    progress->setValue(0);
    title->setText(QStringLiteral("开始初始化数据"));
    result->clear();
    TInitDataBase::Progress steps;
    steps.before = [this](const InitStatement &s) { title->setText(QStringLiteral("正在初始化 ") + s.remark); };
    steps.after = [this](const InitStatement &s) {
        result->setText(s.remark + QStringLiteral("初始化成功!"));
        QCoreApplication::processEvents();
    };
    steps.areaDone = [this] { progress->setValue(progress->value() + 1); };
    try {
        m_init.Run(areas, server, steps);
    } catch (const Exception &e) {
        // Nothing was changed: the run can be started again.
        progress->setValue(0);
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return;
    }
    result->setText(QStringLiteral("数据初始化成功!"));
    MessageService::information(QStringLiteral("数据初始化成功!"), MessageService::hintCaption(), this);
    // Set before control returns to btn_NextClick, which would otherwise switch the button on
    // again.
    m_step = 3;
    accept();
}

} // namespace quellix
