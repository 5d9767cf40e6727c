#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;

namespace quellix::fyndel {

class TDMSys;

// The look-up dialog: a filter box with its recent texts, the caller's rows in
// a grid and the two counters. It appears at once and reads the rows in the
// background behind a wait bar the user can cancel. It hands the chosen row's
// field back through the data module; the caller reads the data module's
// result after exec().
class TfrmFyndel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFyndel(TDMSys &dm, QWidget *parent = nullptr);

    // True once the list has been opened and the counters filled.
    bool formShown() const { return m_formShown; }
    // True while the rows are being read.
    bool isLoading() const;

    // A window title of at most this many characters: the window system
    // refuses (and may end the program over) a title of megabytes.
    static constexpr int kMaxCaption = 200;
    static QString windowCaption(const QString &caption);

    // Fits columns `first`..`last` (0 for `last` meaning the last column) to
    // their content, none narrower than 60 pixels.
    void FitColumns(int first, int last);
    void ApplyFilter();
    // Closing in any way while the rows are read cancels the reading.
    void done(int result) override;

signals:
    void formReady();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void listLoaded();
    void setLoading(bool loading);
    void sbtnFindClick();
    void sbtnOKClick();
    void sbtnExitClick();
    void findInGrid();
    void rememberFilterText(const QString &text);
    void showMessage(const QString &text);
    void updateCounters();
    void ensureCurrentRow();

    TDMSys &m_dm;
    QGroupBox *m_group = nullptr;
    QWidget *m_waitPanel = nullptr;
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

} // namespace quellix::fyndel
