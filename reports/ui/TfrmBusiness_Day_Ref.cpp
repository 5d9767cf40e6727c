/*
 * Recomputes the business figures for a range of days the user confirms. The button's handler
 * checks the range, asks, then has the figures module refresh one day after another while a
 * waiting window names the current day. Failures are gathered and shown together at the end.
 */
#include "TfrmBusiness_Day_Ref.h"

#include "core/gui/MessageService.h"
#include "core/gui/TfrmWaiting.h"
#include "reports/TDM_Business_Day.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmBusiness_Day_Ref::TfrmBusiness_Day_Ref(TDM_Business_Day &figures, const QDate &first, const QDate &last, QWidget *parent)
    : QDialog(parent), m_figures(figures)
{
    setWindowTitle(QStringLiteral("刷新经营状况"));
    auto *root = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("数据范围"), this);
    auto *row = new QHBoxLayout(box);
    DBDTEH_Begin = new QDateEdit(first, box);
    DBDTEH_End = new QDateEdit(last, box);
    for (QDateEdit *e : {DBDTEH_Begin, DBDTEH_End}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    row->addWidget(new QLabel(QStringLiteral("日期："), box));
    row->addWidget(DBDTEH_Begin);
    row->addWidget(new QLabel(QStringLiteral(" 到 "), box));
    row->addWidget(DBDTEH_End);
    root->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnRef = new QPushButton(QStringLiteral("开始刷新"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btnRef);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnRef, &QPushButton::clicked, this, &TfrmBusiness_Day_Ref::btnRefClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBusiness_Day_Ref::btnRefClick()
{
    const QDate first = DBDTEH_Begin->date(), last = DBDTEH_End->date();
    // Equal dates pass and refresh a single day. This return and the one after the question leave
    // the dialog open, so the range can still be changed.
    if (first > last) {
        MessageService::information(QStringLiteral("开始日期不能大于结束日期"), QStringLiteral("提示"), this);
        return;
    }
    if (MessageService::question(QStringLiteral("是否开始刷新经营状况？"), QStringLiteral("提示"), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    TfrmWaiting wait(this);
    wait.setWaitText(QStringLiteral("开始刷新数据, 请稍候..."));
    wait.show();
    // A day that fails keeps its figures and the next day follows; the
    // failed days are told at the end rather than reported as refreshed.
    QStringList failed;
    // Both ends are included, so a range from the 1st to the 3rd makes three passes.
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
        wait.setWaitText(QStringLiteral("正在刷新%1数据, 请稍候...").arg(dayText));
        // The loop doesn't return to the event loop between days, so the new text would not be
        // painted without this call.
        QApplication::processEvents();
        // Each failing group is logged and answered by the figures module.
        const QStringList failures = m_figures.RefreshDay(day);
        // An empty list means the day succeeded. Otherwise the day becomes one line of the final
        // warning, its failures joined behind the date.
        if (!failures.isEmpty())
            failed.append(QStringLiteral("%1：%2").arg(dayText, failures.join(QStringLiteral("；"))));
    }
    if (failed.isEmpty()) {
        wait.setWaitText(QStringLiteral("刷新数据完成"));
        // The waiting window closes before the message opens, here and in the other branch, so the
        // two don't stand on screen together.
        wait.close();
        MessageService::information(QStringLiteral("刷新数据完成"), QStringLiteral("提示"), this);
    } else {
        wait.close();
        MessageService::warning(QStringLiteral("以下日期的数据刷新失败，仍保持原来的数据：\n") + failed.join(QLatin1Char('\n')),
                                QStringLiteral("提示"), this);
    }
    // The dialog closes after failures as well; Execute passes no result on, so the warning is the
    // only word of them this dialog gives.
    accept();
}

void TfrmBusiness_Day_Ref::Execute(TDM_Business_Day &figures, const QDate &first, const QDate &last, QWidget *parent)
{
    TfrmBusiness_Day_Ref dlg(figures, first, last, parent);
    dlg.exec();
}

} // namespace quellix
