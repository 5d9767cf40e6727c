#pragma once

#include <QDialog>

#include <functional>

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quellix {

class ISaleUploadSession;

class SaleDataUploader;
class UpLoadData;

// The "上传数据" screen: passes of the sale-data upload one after the other
// until nothing is left or a pass fails, with the remaining count and the
// post's progress shown; a check of what is waiting; and, for the system
// administrator only, a hidden button (F12) that lists a range of settled
// bills again.
class TfrmManualUpLoad : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        SaleDataUploader *uploader = nullptr;
        UpLoadData *listing = nullptr;
        // The shop, and whether the logged-in user may list bills again.
        ISaleUploadSession *session = nullptr;
        // The pause between two passes (1000 ms); tests shorten it.
        int pauseMSec = 1000;
    };

    explicit TfrmManualUpLoad(Services services, QWidget *parent = nullptr);
    ~TfrmManualUpLoad() override;

    // Creates the screen, shows it modally and frees it.
    static void ShowManualUpLoad(const Services &services, QWidget *parent = nullptr);
    // The two numbers of the re-list; tests replace it. False: cancelled.
    static std::function<bool(QWidget *parent, const QString &prompt, int &value)> AskNumber;

    QLabel *lbl_Info;
    QProgressBar *ProgressBar1;
    QPushButton *btnUpLoad;
    QPushButton *btnCheck;
    QPushButton *Button1;
    QPushButton *btnClose;

    void btnUpLoadClick();
    void btnCheckClick();
    void Button1Click();
    // F12: shows or hides the re-list button for a user who may use it.
    void ToggleRelist();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Progress(qint64 sent, qint64 total);

    Services m_services;
};

} // namespace quellix
