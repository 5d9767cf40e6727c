/*
 * Shows the query's rows in a grid with a filter box above and answers with one field of the
 * chosen row. The first showEvent() queues FormShow(), which starts the background read in TDMSys;
 * listLoaded() then takes the rows, enables the controls and fills the counters. Filtering goes
 * through ApplyFilter(), which changes the proxy behind the grid and afterwards repairs the
 * selection and counters, so row numbers here are rows of the filtered view. The answer is stored
 * in TDMSys before accept(), and done() cancels a read still running.
 */
#include "TfrmFyndel.h"

#include "core/tools/Exceptions.h"
#include "TDMSys.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix::fyndel {
namespace {

constexpr int kMinColumnWidth = 60;
// Limits how many rows the drop-down shows at once, not how many texts rememberFilterText() keeps.
constexpr int kRecentRows = 15;

QPushButton *flatButton(const QString &name, const QString &caption, QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setObjectName(name);
    button->setFlat(true);
    // Enter belongs to the filter box; no button may swallow it as default.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// Keeps a reference to dm and shows its model, so dm has to outlive the form.
TfrmFyndel::TfrmFyndel(TDMSys &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmFyndel"));
    setWindowTitle(QStringLiteral("快速查询"));

    auto *group = m_group = new QGroupBox(QStringLiteral("输入查询条件"), this);
    m_DBEh_Where = new QComboBox(group);
    m_DBEh_Where->setObjectName(QStringLiteral("DBEh_Where"));
    m_DBEh_Where->setEditable(true);
    m_DBEh_Where->setInsertPolicy(QComboBox::NoInsert);
    m_DBEh_Where->setMaxVisibleItems(kRecentRows);
    m_DBEh_Where->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The combo box keeps the focus and hands keys on to its line edit
    // directly, so Enter is caught on both.
    m_DBEh_Where->installEventFilter(this);
    m_DBEh_Where->lineEdit()->installEventFilter(this);

    m_sbtnFind = flatButton(QStringLiteral("sbtnFind"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, group);
    m_sbtnOK = flatButton(QStringLiteral("sbtnOK"), QStringLiteral("返回"), QStyle::SP_DialogOkButton, group);
    m_sbtnExit = flatButton(QStringLiteral("sbtnExit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton, group);

    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_DBEh_Where, 1);
    groupLayout->addSpacing(8);
    groupLayout->addWidget(m_sbtnFind);
    groupLayout->addWidget(m_sbtnOK);
    groupLayout->addWidget(m_sbtnExit);

    // Shown while the rows are read: the user sees the wait and can give up.
    m_waitPanel = new QWidget(this);
    m_waitPanel->setObjectName(QStringLiteral("waitPanel"));
    auto *waitText = new QLabel(QStringLiteral("正在查询，请稍候……"), m_waitPanel);
    auto *waitBar = new QProgressBar(m_waitPanel);
    waitBar->setRange(0, 0);
    waitBar->setTextVisible(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_waitPanel);
    cancel->setObjectName(QStringLiteral("sbtnCancel"));
    cancel->setAutoDefault(false);
    // Keys typed during the wait must not press it by accident (Esc cancels).
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *waitLayout = new QHBoxLayout(m_waitPanel);
    waitLayout->setContentsMargins(0, 0, 0, 0);
    waitLayout->addWidget(waitText);
    waitLayout->addWidget(waitBar, 1);
    waitLayout->addWidget(cancel);
    m_waitPanel->hide();

    m_DBGEh_List = new QTableView(this);
    m_DBGEh_List->setObjectName(QStringLiteral("DBGEh_List"));
    m_DBGEh_List->setModel(m_dm.DS_List());
    m_DBGEh_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_DBGEh_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_DBGEh_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_DBGEh_List->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_DBGEh_List->horizontalHeader()->setHighlightSections(false);
    m_DBGEh_List->verticalHeader()->setVisible(true);
    m_DBGEh_List->verticalHeader()->setDefaultSectionSize(m_DBGEh_List->fontMetrics().height() + 6);
    // The chosen row stays marked while the filter box has the focus.
    QPalette palette = m_DBGEh_List->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_DBGEh_List->setPalette(palette);

    m_stat1 = new QStatusBar(this);
    m_stat1->setObjectName(QStringLiteral("stat1"));
    m_stat1->setSizeGripEnabled(false);
    const int widths[3] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_stat1);
        m_panels[i]->setObjectName(QStringLiteral("stat1Panel%1").arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_stat1->addWidget(m_panels[i]);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    layout->addWidget(group);
    layout->addWidget(m_waitPanel);
    layout->addWidget(m_DBGEh_List, 1);
    layout->addWidget(m_stat1);

    setTabOrder(m_DBEh_Where, m_sbtnFind);
    setTabOrder(m_sbtnFind, m_sbtnOK);
    setTabOrder(m_sbtnOK, m_sbtnExit);
    setTabOrder(m_sbtnExit, m_DBGEh_List);

    connect(m_sbtnFind, &QPushButton::clicked, this, &TfrmFyndel::sbtnFindClick);
    connect(m_sbtnOK, &QPushButton::clicked, this, &TfrmFyndel::sbtnOKClick);
    connect(m_sbtnExit, &QPushButton::clicked, this, &TfrmFyndel::sbtnExitClick);
    // sbtnOKClick() reads the grid's current index, which the first press of the double click has
    // already set to this row.
    connect(m_DBGEh_List, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            sbtnOKClick();
    });
    // WidgetShortcut limits Ctrl+F to the grid itself, so this search does not open while the
    // filter box has the focus.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), m_DBGEh_List, nullptr, nullptr, Qt::WidgetShortcut);
    connect(find, &QShortcut::activated, this, &TfrmFyndel::findInGrid);

    setFixedSize(688, 453);
    m_DBEh_Where->setFocus();
}

void TfrmFyndel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes again when a hidden window returns, but the list is to be read once.
    if (m_showStarted)
        return;
    m_showStarted = true;
    setWindowTitle(windowCaption(m_dm.caption()));
    setLoading(true);
    // Reading the list may raise a message box; let the window appear first.
    QTimer::singleShot(0, this, &TfrmFyndel::FormShow);
}

QString TfrmFyndel::windowCaption(const QString &caption)
{
    if (caption.size() <= kMaxCaption)
        return caption;
    // One place is kept for the ellipsis. With a limit of 10, a longer caption keeps 9 characters
    // plus '…'; if the ninth is the first half of a surrogate pair, 8 remain and the result has 9.
    qsizetype keep = kMaxCaption - 1;
    if (caption[keep - 1].isHighSurrogate())
        --keep; // never half a character
    return caption.left(keep) + u'…';
}

// True from the first show until listLoaded() is nearly through, so also while its error messages
// are open.
bool TfrmFyndel::isLoading() const
{
    return m_showStarted && !m_formShown;
}

void TfrmFyndel::FormShow()
{
    if (!isVisible())
        return; // closed before the list was asked for
    // With the form as context, Qt drops the call if the form is destroyed first.
    m_dm.BeginOpenList(this, [this] { listLoaded(); });
}

void TfrmFyndel::setLoading(bool loading)
{
    // Keys typed while waiting go nowhere rather than acting on the list
    // after it arrives.
    m_group->setEnabled(!loading);
    m_waitPanel->setVisible(loading);
    if (loading)
        m_DBGEh_List->setFocus();
}

// accept() and reject() both end here, so a running read is told to stop on either path. Waiting
// for the reader before it is destroyed is left to TDMSys::Close().
void TfrmFyndel::done(int result)
{
    m_dm.CancelOpenList();
    QDialog::done(result);
}

void TfrmFyndel::listLoaded()
{
    // Messages are collected first and shown later: a message box runs its own event loop, and by
    // then EndOpenList() has finished and the wait panel is hidden.
    QStringList errors;
    m_dm.EndOpenList([&errors](const QString &message) { errors << message; });
    setLoading(false);
    for (const QString &message : errors)
        showMessage(message);
    updateCounters();
    FitColumns(0, 0);
    ensureCurrentRow();
    m_DBEh_Where->setFocus();
    m_formShown = true;
    emit formReady();
}

void TfrmFyndel::updateCounters()
{
    m_panels[0]->setText(QStringLiteral("共有记录数：%1 条").arg(m_dm.totalCount()));
    m_panels[1]->setText(QStringLiteral("当前记录数：%1 条").arg(m_dm.visibleCount()));
}

void TfrmFyndel::ensureCurrentRow()
{
    QAbstractItemModel *model = m_dm.DS_List();
    // A filter can remove the current row and leave no valid index; a current row that still
    // passes is kept.
    if (model->rowCount() > 0 && !m_DBGEh_List->currentIndex().isValid())
        m_DBGEh_List->setCurrentIndex(model->index(0, 0));
}

void TfrmFyndel::FitColumns(int first, int last)
{
    QAbstractItemModel *model = m_DBGEh_List->model();
    if (!model || !m_dm.isListOpen() || model->columnCount() <= 1 || model->rowCount() == 0)
        return;
    // A last column of 0 or less stands for the final one: with 5 columns, (0, 0) becomes 0 to 4,
    // and (1, 9) is cut to 1 to 4.
    if (last <= 0)
        last = model->columnCount() - 1;
    last = std::min(last, model->columnCount() - 1);
    if (first > last)
        return;
    for (int column = std::max(first, 0); column <= last; ++column) {
        m_DBGEh_List->resizeColumnToContents(column);
        if (m_DBGEh_List->columnWidth(column) < kMinColumnWidth)
            m_DBGEh_List->setColumnWidth(column, kMinColumnWidth);
    }
}

void TfrmFyndel::ApplyFilter()
{
    // Tests the total, not the visible count: after a filter that matched nothing, a new one must
    // still be possible.
    if (!m_dm.isListOpen() || m_dm.totalCount() <= 0)
        return;
    const QString text = m_DBEh_Where->currentText();
    m_dm.SetListFilter(text);
    rememberFilterText(text);
    ensureCurrentRow();
    updateCounters();
}

void TfrmFyndel::rememberFilterText(const QString &text)
{
    if (text.isEmpty())
        return;
    // The latest text goes first, without duplicates: using "c" again in a, b, c removes it at 2
    // and puts it at 0, giving c, a, b. Case counts, so "Ab" and "ab" are two entries.
    const int existing = m_DBEh_Where->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (existing == 0)
        return;
    if (existing > 0)
        m_DBEh_Where->removeItem(existing);
    m_DBEh_Where->insertItem(0, text);
    m_DBEh_Where->setCurrentIndex(0);
    m_DBEh_Where->setEditText(text);
}

void TfrmFyndel::sbtnFindClick()
{
    ApplyFilter();
}

void TfrmFyndel::sbtnOKClick()
{
    // With no visible row, or no open list, the dialog closes and the result stays as it was,
    // without a value unless one was set before.
    if (m_dm.visibleCount() > 0) {
        QModelIndex current = m_DBGEh_List->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        try {
            m_dm.setResult(m_dm.returnFieldText(row));
        } catch (const Exception &e) {
            // A wrong field name is the caller's mistake; say so and stay open
            // so the user can still leave with "退出".
            showMessage(e.message());
            return;
        }
    }
    accept();
}

void TfrmFyndel::sbtnExitClick()
{
    // Stores a result that holds an empty text. Esc or the window's close button goes through
    // reject() instead and stores nothing.
    m_dm.setResult(QString());
    accept();
}

bool TfrmFyndel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_DBEh_Where || watched == m_DBEh_Where->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true ends the key here, so the filter runs once although both the combo box
        // and its line edit are watched, and the key does not reach a dialog button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplyFilter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFyndel::findInGrid()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty())
        return;
    QAbstractItemModel *model = m_DBGEh_List->model();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    const int start = m_DBGEh_List->currentIndex().isValid() ? m_DBGEh_List->currentIndex().row() + 1 : 0;
    for (int step = 0; step < rows; ++step) {
        // The search starts below the current row and wraps round: with 5 rows and row 3 current
        // it visits 4, 0, 1, 2 and then 3 itself. With no rows the loop is not entered, so % has
        // no zero divisor.
        const int row = (start + step) % rows;
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toString().contains(text, Qt::CaseInsensitive)) {
                m_DBGEh_List->setCurrentIndex(index);
                m_DBGEh_List->scrollTo(index);
                return;
            }
        }
    }
    showMessage(QStringLiteral("未找到“%1”").arg(text));
}

// Blocks in a nested event loop until the box is closed; timers, and so the test player, go on
// running in it.
void TfrmFyndel::showMessage(const QString &text)
{
    // What was searched for is shown as typed, never read as HTML.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QString(), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

} // namespace quellix::fyndel
