#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;

namespace quellix {

class TDMSys;

// The look-up dialog: a filter box with its recent texts, the caller's rows in
// a grid and the two counters. It hands the chosen row's field back through
// the data module; the caller reads the data module's result after exec().
class TfrmFyndel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFyndel(TDMSys &dm, QWidget *parent = nullptr);

    // True once the list has been opened and the counters filled.
    bool formShown() const { return m_formShown; }

    // Fits columns `first`..`last` (0 for `last` meaning the last column) to
    // their content, none narrower than 60 pixels.
    void FitColumns(int first, int last);
    void ApplyFilter();

signals:
    void formReady();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void sbtnFindClick();
    void sbtnOKClick();
    void sbtnExitClick();
    void findInGrid();
    void rememberFilterText(const QString &text);
    void showMessage(const QString &text);
    void updateCounters();
    void ensureCurrentRow();

    TDMSys &m_dm;
    QComboBox *m_DBEh_Where = nullptr;
    QPushButton *m_sbtnFind = nullptr;
    QPushButton *m_sbtnOK = nullptr;
    QPushButton *m_sbtnExit = nullptr;
    QTableView *m_DBGEh_List = nullptr;
    QStatusBar *m_stat1 = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    bool m_showStarted = false;
    bool m_formShown = false;
};

} // namespace quellix
