/*
 * Shows the operation history of one card in a grid that cannot be edited. The constructor does
 * all the work: it loads the rows into m_rows, adapts fields and times, then puts a model and a
 * view on top. The row count is thus known before anything is shown, and ShowOperationLog uses it
 * to decide whether to open the window.
 */
#include "TfrmMemberCardManageList.h"

#include "CardGridColumns.h"

#include "cards/MemberCardManageLog.h"
#include "core/data/MemTableModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberCardManageList::TfrmMemberCardManageList(MemberCardManageLog &log, const QString &cardNo, int limit,
                                                   QWidget *parent)
    : QDialog(parent)
{
    log.Load(cardNo, limit, m_rows);
    const QHash<QString, QString> captions{{QStringLiteral("dtmOPDateTime"), QStringLiteral("操作时间")},
                                           {QStringLiteral("vhrReason"), QStringLiteral("操作")},
                                           {QStringLiteral("vhrNewCardNO"), QStringLiteral("换卡新号")},
                                           {QStringLiteral("vhrOPMan"), QStringLiteral("操作员")}};
    // The caption table doubles as the list of visible columns. A field missing from it is hidden
    // and gets an empty label.
    for (int f = 0; f < m_rows.fieldCount(); ++f) {
        MemField &field = m_rows.fieldDef(f);
        field.visible = captions.contains(field.name);
        field.readOnly = true;
        field.displayLabel = captions.value(field.name);
    }
    // The time shows to the minute.
    for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
        // Cuts by length, not by parsing: "2024-05-01 12:34:56" becomes "2024-05-01 12:34", and a
        // text of 16 characters or fewer stays as it is.
        const QString time = m_rows.asString(QStringLiteral("dtmOPDateTime"));
        m_rows.edit();
        m_rows.setValue(QStringLiteral("dtmOPDateTime"), time.left(16));
        m_rows.post();
    }
    // The loop above left the cursor past the last row; the title takes its reason from the
    // current row.
    m_rows.first();
    setWindowTitle(MemberCardManageLog::Title(cardNo, m_rows.isEmpty() ? QString() : m_rows.asString(QStringLiteral("vhrReason"))));
    auto *root = new QVBoxLayout(this);
    m_grid = new QTableView(this);
    m_model = new MemTableModel(&m_rows, this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    showVisibleFieldsOnly(m_grid, m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(m_grid);
    m_count = new QLabel(MemberCardManageLog::CountText(m_rows.rowCount()), this);
    root->addWidget(m_count);
    resize(560, 320);
}

TfrmMemberCardManageList::~TfrmMemberCardManageList() = default;

int TfrmMemberCardManageList::ShowOperationLog(MemberCardManageLog &log, const QString &cardNo, int limit,
                                               QWidget *parent)
{
    TfrmMemberCardManageList form(log, cardNo, limit, parent);
    const int rows = form.RowCount();
    // Without rows no window appears, and the returned 0 tells the caller so.
    if (rows > 0)
        form.exec();
    return rows;
}

} // namespace quellix
