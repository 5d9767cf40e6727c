/*
 * Puts four employee exchange jobs between the shop's client and its server behind the buttons of
 * one modal dialog. A click passes through a wrapper that runs one member function and turns a
 * thrown Exception into a message box, so the jobs can simply throw when they fail. The upload
 * goes to the upload service, the full delete and the download go through a waiting call that
 * gives back a reply and an outcome code, and the two jobs that need both lists side by side are
 * handed to the comparison dialog. The download is the one job here that passes a server reply on
 * to the local store.
 */
#include "Tfm_EmployeeDataSync.h"
#include "core/common/IWaitingCall.h"

#include "Tfm_ClientSvrEmployeeCompare.h"

#include "commission/CommissionStores.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// True for an explicit Yes alone; with another answer the callers return before they contact the
// server.
bool confirmed(const QString &question, QWidget *parent)
{
    return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, parent)
        == MessageService::Answer::Yes;
}

} // namespace

Tfm_EmployeeDataSync::Tfm_EmployeeDataSync(const CommissionSheetServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmEmployeeDataSync"));
    setWindowTitle(QStringLiteral("客户端与服务端员工数据同步"));
    // Parents the box to the dialog and gives it a horizontal layout, which the code below reaches
    // again through layout().
    auto group = [this](const QString &title) {
        auto *box = new QGroupBox(title, this);
        new QHBoxLayout(box);
        return box;
    };
    auto *upload = group(QStringLiteral("1) 客户端项目全部上传到服务端"));
    SkipStopped = new QCheckBox(QStringLiteral("不上传已停用的员工"), upload);
    Asynchronous = new QCheckBox(QStringLiteral("数据上传时采用异步方式"), upload);
    Asynchronous->setChecked(true);
    UploadButton = new QPushButton(QStringLiteral("全部员工开始上传"), upload);
    upload->layout()->addWidget(SkipStopped);
    upload->layout()->addWidget(Asynchronous);
    // layout() returns a plain QLayout, which has no addStretch, hence the cast. The cast holds
    // because group() creates a QHBoxLayout for each box.
    static_cast<QHBoxLayout *>(upload->layout())->addStretch();
    upload->layout()->addWidget(UploadButton);

    auto *remove = group(QStringLiteral("2) 删除本店在服务端上的员工"));
    auto *deleteAll = new QPushButton(QStringLiteral("删除在服务端未被引用的所有员工"), remove);
    auto *deleteOnly = new QPushButton(QStringLiteral("从服务端删除在服务端有本地没有的员工"), remove);
    remove->layout()->addWidget(deleteAll);
    remove->layout()->addWidget(deleteOnly);
    static_cast<QHBoxLayout *>(remove->layout())->addStretch();

    auto *download = group(QStringLiteral("3) 从服务端下载全部员工信息"));
    OnlyNew = new QCheckBox(QStringLiteral("仅新增不存在的员工,不更新已存在的员工"), download);
    auto *downloadButton = new QPushButton(QStringLiteral("开始下载全部员工"), download);
    download->layout()->addWidget(OnlyNew);
    static_cast<QHBoxLayout *>(download->layout())->addStretch();
    download->layout()->addWidget(downloadButton);

    auto *compare = group(QStringLiteral("4) 对比客户端与服务端的员工信息"));
    auto *compareButton = new QPushButton(QStringLiteral("下载服务端数据进行对比"), compare);
    static_cast<QHBoxLayout *>(compare->layout())->addStretch();
    compare->layout()->addWidget(compareButton);

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Buttons in a QDialog are auto-default, so without this Enter could press one of them,
    // including the two that delete on the server.
    for (QPushButton *b : {UploadButton, deleteAll, deleteOnly, downloadButton, compareButton, close})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    for (QGroupBox *box : {upload, remove, download, compare})
        layout->addWidget(box);
    layout->addStretch();
    layout->addLayout(bottom);
    resize(620, 380);

    // Returns a slot that calls the given member and reports an Exception here, before it can
    // travel into Qt's event dispatch. The inner lambda copies both this and the member pointer,
    // so it stays valid after the constructor and guarded itself are gone.
    const auto guarded = [this](void (Tfm_EmployeeDataSync::*work)()) {
        return [this, work] {
            try {
                (this->*work)();
            } catch (const Exception &e) {
                MessageService::error(e.message(), MessageService::hintCaption(), this);
            }
        };
    };
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(UploadButton, &QPushButton::clicked, this, guarded(&Tfm_EmployeeDataSync::UploadAll));
    connect(deleteAll, &QPushButton::clicked, this, guarded(&Tfm_EmployeeDataSync::DeleteAllNonRefEmployees));
    connect(deleteOnly, &QPushButton::clicked, this, guarded(&Tfm_EmployeeDataSync::DeleteServerOnly));
    connect(downloadButton, &QPushButton::clicked, this, guarded(&Tfm_EmployeeDataSync::DownloadEmployees));
    connect(compareButton, &QPushButton::clicked, this, guarded(&Tfm_EmployeeDataSync::Compare));
}

void Tfm_EmployeeDataSync::Execute(const CommissionSheetServices &services, QWidget *parent)
{
    Tfm_EmployeeDataSync dialog(services, parent);
    dialog.exec();
}

void Tfm_EmployeeDataSync::UploadAll()
{
    // Returns at once if an upload already holds the button disabled, which also covers calls that
    // don't come from a click.
    if (!UploadButton->isEnabled())
        return;
    const bool asynchronous = Asynchronous->isChecked();
    UploadButton->setEnabled(false);
    try {
        m_s.uploads->UploadAllEmployees(asynchronous, SkipStopped->isChecked());
    } catch (...) {
        // The button must come back on failure too, or no second attempt would be possible while
        // the dialog is open. The rethrow leaves the message to the click wrapper.
        UploadButton->setEnabled(true);
        throw;
    }
    UploadButton->setEnabled(true);
    // In asynchronous mode the return means the employees were submitted, not that they have
    // arrived, so the two modes need different texts.
    MessageService::information(asynchronous
                                    ? QStringLiteral("全部员工已提交上传，依据员工数据的多少以及其他的因素，上传完成时间不确定")
                                    : QStringLiteral("全部员工上传已完成"),
                                MessageService::hintCaption(), this);
}

void Tfm_EmployeeDataSync::DeleteAllNonRefEmployees()
{
    if (!confirmed(QStringLiteral("确定删除服务端全部未被引用的员工数据吗 ?"), this))
        return;
    QDomDocument reply;
    QString errorText;
    const int outcome = m_s.remote->CallWaiting(EmployeeServerSync::DeleteAllVerb(), QString(),
                                              QStringLiteral("从服务端删除本店的全部未被引用的员工"), reply, errorText);
    // Outcome 2 carries an error text and becomes an Exception, outcome 1 is success. With another
    // value the method ends without a message.
    if (outcome == 2)
        throw Exception(errorText);
    if (outcome == 1)
        MessageService::information(QStringLiteral("从服务端删除员工完成"), MessageService::hintCaption(), this);
}

void Tfm_EmployeeDataSync::DeleteServerOnly()
{
    if (!confirmed(QStringLiteral("确定删除服务端在客服端找不到对应的员工数据吗 ?"), this))
        return;
    // The comparison dialog does the deleting, because finding the employees that exist on the
    // server alone needs both lists.
    Tfm_ClientSvrEmployeeCompare::Execute(m_s, Tfm_ClientSvrEmployeeCompare::DeleteServerOnly, this);
}

void Tfm_EmployeeDataSync::DownloadEmployees()
{
    if (!confirmed(QStringLiteral("确定从服务端下载本店已上传的员工数据吗 ?"), this))
        return;
    QDomDocument reply;
    QString errorText;
    const int outcome = m_s.remote->CallWaiting(EmployeeServerSync::DownloadVerb(), QString(),
                                              QStringLiteral("从服务端下载本店员工数据"), reply, errorText);
    if (outcome == 2)
        throw Exception(errorText);
    // Past this point the reply is used, so an outcome other than 1 must leave here and keep the
    // local employees unchanged.
    if (outcome != 1)
        return;
    // OnlyNew is read after the wait, so the state of the box at this moment decides whether
    // existing employees are updated.
    m_s.stores->EmployeeSync().DownloadEmployees(reply, OnlyNew->isChecked());
    MessageService::information(QStringLiteral("从服务端下载员工数据完成"), MessageService::hintCaption(), this);
}

void Tfm_EmployeeDataSync::Compare()
{
    Tfm_ClientSvrEmployeeCompare::Execute(m_s, Tfm_ClientSvrEmployeeCompare::ShowList, this);
}

} // namespace quellix
