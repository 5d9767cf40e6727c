#pragma once

#include "CloudBackupServices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace quellix {

// The offer, after a compressed backup, to send it to the cloud now or
// later, under the reminder rule the user sets here.
class Tfm_UploadBackupToCloud : public QDialog
{
    Q_OBJECT

public:
    enum Choice { ChoiceNone, ChoiceNow, ChoiceLater };

    explicit Tfm_UploadBackupToCloud(CloudBackupServices services, QWidget *parent = nullptr);

    // The prompt after a backup: only when the service was reached with a
    // quota, and when the reminder rule asks for it.
    static void OfferCloudUpload(const CloudBackupServices &services, const QString &backupFile, QWidget *parent = nullptr);
    // Sets the controls from the rule and answers whether to prompt.
    bool ShouldPrompt();

    void UploadNowClicked();
    void UploadLaterClicked();
    Choice chosen() const { return m_choice; }

    QRadioButton *RadioButton_UploadIntervalCate_1;
    QRadioButton *RadioButton_UploadIntervalCate_2;
    QRadioButton *RadioButton_UploadIntervalCate_3;
    QLineEdit *Edit_UpdateIntevalDays;
    QLabel *Label_CloudStorageMaxFiles;
    QLabel *Label_CloudStorageUseFiles;

private:
    CloudBackupServices m_services;
    QString m_paramRead;
    Choice m_choice = ChoiceNone;
};

} // namespace quellix
