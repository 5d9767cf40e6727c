#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace quellix {

class TDM_Model_TableUpdateRecord;

// Moves the marked keys of one summary table onto the record upload queue
// at once by hand, instead of waiting for the 30-second sweep.
class TfrmTableUpDateRecord_Upload : public QDialog
{
    Q_OBJECT

public:
    // The module is made by the caller for the table, its timer off; the
    // screen keeps it for its lifetime.
    TfrmTableUpDateRecord_Upload(std::unique_ptr<TDM_Model_TableUpdateRecord> module, QWidget *parent = nullptr);
    ~TfrmTableUpDateRecord_Upload() override;

    static void ShowTableUpload(std::unique_ptr<TDM_Model_TableUpdateRecord> module, QWidget *parent = nullptr);
    // "经营状况" for Business_Day; another table's name stays as it is.
    static QString Caption(const QString &table);
    static QString Title(const QString &table);

    QLabel *lbl_Title;
    QPushButton *Button1;
    QPushButton *btnClose;

    void Button1Click();

private:
    std::unique_ptr<TDM_Model_TableUpdateRecord> m_module;
};

} // namespace quellix
