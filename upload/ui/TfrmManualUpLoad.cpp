/*
 * Runs the sale-data upload by hand from a modal dialog. While the dialog object lives, the
 * uploader is told that the screen is open, which holds back background passes. A click on the
 * upload button repeats passes inside the click handler, pausing between them to let the window
 * process events, and judges each pass by its result text. The uploader, listing and session are
 * used without a null test, so they must be set and outlive the dialog.
 */
#include "TfrmManualUpLoad.h"

#include "upload/ISaleUploadSession.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "upload/SaleDataUploader.h"
#include "upload/UpLoadData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace quellix {
namespace {

const QString kRunning = QStringLiteral("正在上传数据，请稍等... ...");
// Success is recognised by this exact text in the result of UploadBatch; a different wording there
// would end the loop after one pass and keep the dialog open.
const QString kSucceeded = QStringLiteral("上传成功");

// Lets the screen repaint and answer during the pause between passes.
void pause(int msec)
{
    QElapsedTimer timer;
    timer.start();
    // Events are handled at least once, even for a pause of 0 ms. The short sleep keeps the loop
    // from using a full processor core.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (timer.elapsed() < msec)
            QThread::msleep(10);
    } while (timer.elapsed() < msec);
}

} // namespace

std::function<bool(QWidget *, const QString &, int &)> TfrmManualUpLoad::AskNumber =
    [](QWidget *parent, const QString &prompt, int &value) {
        // A spin box takes digits only, so the range is whole numbers by construction.
        bool ok = false;
        // On cancel getInt gives back the starting 0, so only ok tells a cancelled dialog from an
        // entered 0.
        value = QInputDialog::getInt(parent, QStringLiteral("请输入"), prompt, 0, 0, INT_MAX, 1, &ok);
        return ok;
    };

TfrmManualUpLoad::TfrmManualUpLoad(Services services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("上传数据"));
    lbl_Info = new QLabel(this);
    lbl_Info->setMinimumWidth(380);
    lbl_Info->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnUpLoad = new QPushButton(QStringLiteral("开始上传"), this);
    btnCheck = new QPushButton(QStringLiteral("检查"), this);
    Button1 = new QPushButton(QStringLiteral("重新整理上传数据"), this);
    // Stays hidden until F12 is pressed by a user who may list bills again.
    Button1->setVisible(false);
    btnClose = new QPushButton(QStringLiteral("返回"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(btnUpLoad);
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Info);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    connect(btnUpLoad, &QPushButton::clicked, this, &TfrmManualUpLoad::btnUpLoadClick);
    connect(btnCheck, &QPushButton::clicked, this, &TfrmManualUpLoad::btnCheckClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmManualUpLoad::Button1Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A settled bill starts no background pass while the screen is open.
    m_services.uploader->SetScreenOpen(true);
}

TfrmManualUpLoad::~TfrmManualUpLoad() { m_services.uploader->SetScreenOpen(false); }

void TfrmManualUpLoad::ShowManualUpLoad(const Services &services, QWidget *parent)
{
    // A local object, so its destructor clears the screen-open mark as soon as the dialog ends.
    TfrmManualUpLoad form(services, parent);
    form.exec();
}

void TfrmManualUpLoad::Progress(qint64 sent, qint64 total)
{
    // A total of 0 or less leaves the bar as it was. The maximum is set first because QProgressBar
    // ignores a value outside its range: 300 of 1200 on the initial range of 100 would not show.
    if (total > 0) {
        ProgressBar1->setMaximum(int(std::min<qint64>(total, INT_MAX)));
        ProgressBar1->setValue(int(std::min<qint64>(sent, total)));
    }
    lbl_Info->setText(kRunning);
}

void TfrmManualUpLoad::btnUpLoadClick()
{
    SaleDataUploader &uploader = *m_services.uploader;
    if (uploader.Running()) {
        MessageService::information(kRunning, QStringLiteral("提示"), this);
        return;
    }
    // Must come before the loop: pause() handles clicks, and a second one would start another loop
    // inside this one.
    btnUpLoad->setEnabled(false);
    lbl_Info->setText(QStringLiteral("准备上传数据，请稍等... ..."));
    QString result;
    try {
        int remaining = uploader.WaitingCount();
        if (remaining == 0) {
            result = QStringLiteral("没有数据需要上传");
        } else {
            // Pass after pass until the rows are gone or one pass fails, so
            // the count shown at the end is what is really left.
            for (;;) {
                ProgressBar1->setValue(0);
                uploader.UploadBatch(result, [this](qint64 sent, qint64 total) { Progress(sent, total); });
                if (result != kSucceeded)
                    break;
                // Rows that can never be sent are deleted by TXMLFormat::WriteUploadXml, so they
                // do not hold this count above 0.
                remaining = uploader.WaitingCount();
                if (remaining == 0)
                    break;
                lbl_Info->setText(QStringLiteral("批量上传成功,还剩余%1条数据需要上传").arg(remaining));
                pause(m_services.pauseMSec);
            }
            if (result != kSucceeded) {
                // Counted afresh, since earlier passes of this click may have sent rows. The added
                // line appears below the error text.
                remaining = uploader.WaitingCount();
                if (remaining > 0)
                    result += QStringLiteral("\n还剩余%1条数据需要上传").arg(remaining);
            }
        }
    } catch (const Exception &e) {
        // Covers the counting as well as the passes; the text differs from kSucceeded, so the
        // dialog stays open.
        result = QStringLiteral("上传失败, ") + e.message();
    }
    lbl_Info->setText(result);
    MessageService::information(result, QStringLiteral("提示"), this);
    btnUpLoad->setEnabled(true);
    lbl_Info->clear();
    // Closes only when the last pass succeeded and nothing was left; "no data" and failures keep
    // the screen open.
    if (result == kSucceeded)
        accept();
}

void TfrmManualUpLoad::btnCheckClick()
{
    SaleDataUploader &uploader = *m_services.uploader;
    QString text;
    if (uploader.Running()) {
        text = kRunning;
    } else if (const int waiting = uploader.WaitingCount(); waiting > 0) {
        // Waiting rows are reported before uploaded ones, so "already uploaded" appears only when
        // nothing waits. The last text means that neither kind was found.
        text = QStringLiteral("检测到需要上传的数据共：【%1】 条").arg(waiting);
    } else if (uploader.UploadedCount() > 0) {
        text = QStringLiteral("数据已经上传！");
    } else {
        text = QStringLiteral("没有检测到需要上传的数据！");
    }
    lbl_Info->setText(text);
}

void TfrmManualUpLoad::ToggleRelist()
{
    if (m_services.session->MayRelist())
        Button1->setVisible(!Button1->isVisible());
}

void TfrmManualUpLoad::Button1Click()
{
    // The button is shown only to a user who may use it; the click asks again.
    if (!m_services.session->MayRelist())
        return;
    int first = 0;
    int last = 0;
    // Cancelling the first question skips the second, and cancelling either lists nothing.
    if (!AskNumber(this, QStringLiteral("开始BillID:"), first) || !AskNumber(this, QStringLiteral("结束BillID:"), last))
        return;
    // This only lists the bills; as the open screen holds back the background pass, the rows wait
    // for the upload button.
    m_services.listing->RelistSettledBills(m_services.session->ShopId(), first, last);
}

void TfrmManualUpLoad::keyPressEvent(QKeyEvent *event)
{
    // F12 ends here; other keys go on to QDialog, which closes the dialog on Escape.
    if (event->key() == Qt::Key_F12) {
        ToggleRelist();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quellix
