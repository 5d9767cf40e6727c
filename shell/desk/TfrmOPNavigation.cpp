/*
 * Builds a modal wizard out of rows of steps, in which a step is either a button tagged with a
 * function number or plain text. The constructor makes the rows through flow, then hands the
 * finished dialog to BindFunctionControls, so the buttons have to exist by then. ShowWizard is the
 * way in that also carries the show-at-start choice: it fills the box, runs the dialog and reads
 * the box back.
 */
#include "TfrmOPNavigation.h"

#include "TfrmHelp.h"
#include "core/widgets/HandlerGuard.h"
#include "shell/TdmSystemWin.h"
#include "core/sys/TDMSys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

struct Step
{
    int functionId;   // 0: a text of the flow
    // Held as a bare pointer, so it has to outlive the step; the string literals used below last
    // as long as the program. The text is read as UTF-8.
    const char *caption;
};

QLabel *arrow(QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("→"), parent);
    l->setStyleSheet(QStringLiteral("color: #1b3f6e; font-size: 14pt;"));
    return l;
}

// Lays the steps out from left to right with an arrow before each one but the first, so four steps
// get three arrows. The widgets belong to parent, while the returned layout has no owner until the
// caller adds it to another layout.
QHBoxLayout *flow(QWidget *parent, const QList<Step> &steps)
{
    auto *line = new QHBoxLayout;
    bool first = true;
    for (const Step &s : steps) {
        if (!first)
            line->addWidget(arrow(parent));
        first = false;
        if (s.functionId > 0) {
            auto *b = new QPushButton(QString::fromUtf8(s.caption), parent);
            // No click is connected here: the number stays on the button as a dynamic property for
            // the binding at the end of the constructor. The same number may stand on several
            // buttons, as 507 does in the setup box and in the sale box.
            b->setProperty("functionId", s.functionId);
            b->setStyleSheet(QStringLiteral("color: #c00000; padding: 4px 10px;"));
            line->addWidget(b);
        } else {
            line->addWidget(new QLabel(QString::fromUtf8(s.caption), parent));
        }
    }
    line->addStretch();
    return line;
}

} // namespace

TfrmOPNavigation::TfrmOPNavigation(TDMSys &sys, TdmSystemWin &systemWin, QWidget *parent)
    : QDialog(parent), m_sys(sys)
{
    setWindowTitle(QStringLiteral("软件操作向导"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("请按照以下步骤使用软件。"), this), 1);
    chkShowAtStart = new QCheckBox(QStringLiteral("下次启动软件时打开操作向导"), this);
    btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    top->addWidget(chkShowAtStart);
    top->addWidget(btnExit);

    auto *intro = new QLabel(QStringLiteral("第一次使用本软件请按下面步骤操作（点<span style=\"color:#c00000\">红色文字</span>"
                                            "按钮可直接进行相应操作）："),
                             this);
    intro->setTextFormat(Qt::RichText);
    auto *setup = new QGroupBox(this);
    auto *setupLayout = new QVBoxLayout(setup);
    setupLayout->addWidget(new QLabel(QStringLiteral("打开软件"), setup));
    setupLayout->addLayout(flow(setup, {{101, "单位信息"}, {103, "职务信息"}, {201, "员工信息"}, {203, "员工提成设置"}}));
    setupLayout->addLayout(flow(setup, {{105, "服务项目分类"}, {104, "服务项目信息"}}));
    setupLayout->addLayout(flow(setup, {{308, "会员卡类型"}, {301, "顾客信息"}, {302, "会员办卡"}, {306, "会员存款"}}));
    setupLayout->addLayout(flow(setup, {{508, "前台收银"}, {507, "前台收银综合报表"}}));

    auto *sale = new QGroupBox(QStringLiteral("前台收银流程操作："), this);
    auto *saleLayout = new QVBoxLayout(sale);
    saleLayout->addLayout(flow(sale, {{0, "打开前台收银"}, {0, "开单(F2)"}, {0, "选择服务项目(F4)或输入拼音简码、名称"},
                                      {0, "选择服务员工(F9)"}, {0, "保存(F5)"}}));
    saleLayout->addLayout(flow(sale, {{0, "输入实收金额"}, {0, "结算(F6)"}, {0, "钱箱"}, {0, "退出"},
                                      {507, "前台收银综合报表"}}));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("其它说明可以查看帮助"), this), 1);
    btnHelp = new QPushButton(QStringLiteral("帮助"), this);
    bottom->addWidget(btnHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(intro);
    layout->addWidget(setup);
    layout->addWidget(sale);
    layout->addLayout(bottom);

    // Has to follow the flows above, since a button added later would not be in the dialog when it
    // is bound.
    systemWin.BindFunctionControls(this);
    btnHelp->setVisible(m_sys.GetHelpVisible());
    // The help button carries no function number, so its click is connected by hand.
    connect(btnHelp, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { TfrmHelp::ShowHelp(m_sys, this); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

// showAtStart is both input and output. The result of exec is not looked at, so the state of the
// box goes back to the caller however the dialog was closed, by the exit button or by Esc.
void TfrmOPNavigation::ShowWizard(TDMSys &sys, TdmSystemWin &systemWin, bool &showAtStart, QWidget *parent)
{
    TfrmOPNavigation wizard(sys, systemWin, parent);
    wizard.chkShowAtStart->setChecked(showAtStart);
    wizard.exec();
    showAtStart = wizard.chkShowAtStart->isChecked();
}

} // namespace quellix
