/*
 * Downloads the history of special card operations and lists it in a dialog, with a combo box that
 * filters by kind. The first show starts a timer that calls Download(), which fills m_rows and
 * then hands over to SetKind(). SetKind() puts a filter on m_rows and showRows() copies the rows
 * that pass into the grid, so changing the kind needs no further server call. The combo's position
 * doubles as the intDataType value to filter for.
 */
#include "TfmCardSpecialtiesOperateHistory.h"

#include "core/common/IWaitingCall.h"
#include "core/tools/ShownDate.h"

#include "cards/CardAccountHistory.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

TfmCardSpecialtiesOperateHistory::TfmCardSpecialtiesOperateHistory(IWaitingCall &call, QWidget *parent)
    : QDialog(parent), m_call(call)
{
    setObjectName(QStringLiteral("fmCardSpecialtiesOperateHistory"));
    setWindowTitle(QStringLiteral("会员卡特殊操作历史记录"));
    // showRows() reads the first six fields by position, so they must stay in the order of the
    // grid's columns. intDataType comes last because it is not shown and serves the filter alone.
    m_rows.setFields({CardAccountHistory::Field("dtmOPDateTime", FieldType::DateTime), CardAccountHistory::Field("vhrReason", FieldType::String),
                      CardAccountHistory::Field("vhrCardNo", FieldType::String), CardAccountHistory::Field("vhrMemberName", FieldType::String),
                      CardAccountHistory::Field("vhrOldCardNo", FieldType::String), CardAccountHistory::Field("vhrNewCardNo", FieldType::String),
                      CardAccountHistory::Field("intDataType", FieldType::Integer)});
    m_rows.open();
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbKind"));
    // The position of each entry is the intDataType it selects: choosing 挂失 gives index 2 and
    // keeps the rows whose intDataType is 2. A new kind has to go in at its own number.
    m_kind->addItems({QStringLiteral("全部"), QStringLiteral("换卡"), QStringLiteral("挂失"), QStringLiteral("退卡"),
                      QStringLiteral("激活")});
    m_kind->setEnabled(false);
    // Connected after the entries are added, because the first one moves the index from -1 to 0.
    // That signal would call SetKind() and showRows() while m_grid and m_count are still null.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) { SetKind(index); });
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤操作种类"), this));
    filter->addWidget(m_kind);
    filter->addStretch();
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("grdHistory"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("操作时间"), QStringLiteral("操作类别"), QStringLiteral("会员卡号"),
                                       QStringLiteral("会员姓名"), QStringLiteral("换卡\n原卡号"), QStringLiteral("换卡\n新卡号")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(0, 140);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_count);
    resize(820, 480);
    // Needs the opened m_rows as well as the grid and the count label, so it comes last; it shows
    // a count of 0 until the download is done.
    showRows();
}

void TfmCardSpecialtiesOperateHistory::ShowCardSpecialtiesOperateHistory(IWaitingCall &call, QWidget *parent)
{
    TfmCardSpecialtiesOperateHistory dialog(call, parent);
    dialog.exec();
}

void TfmCardSpecialtiesOperateHistory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get more than one show event, for instance when it is hidden and shown again;
    // the flag limits the automatic download to the first.
    if (m_started)
        return;
    m_started = true;
    // Shown first, then read, so the user sees what is waited for.
    QTimer::singleShot(100, this, [this] {
        try {
            Download();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
}

void TfmCardSpecialtiesOperateHistory::Download()
{
    QDomDocument reply;
    QString errorText;
    const int outcome = m_call.CallWaiting(QStringLiteral("shop_cardspecialtiesoperatehistory"), QString(),
                               QStringLiteral("从服务端下载会员卡特殊操作历史记录"), reply, errorText);
    // Outcome 3 is the user's own cancel and gets a fixed text; anything else but 1 raises the
    // text the call returned. Both leave before m_rows is changed, so rows from an earlier
    // download stay.
    if (outcome == 3)
        throw Exception(QStringLiteral("操作已被手工终止"));
    if (outcome != 1)
        throw Exception(errorText);
    // The filter is dropped before the reload, so that the row count tested below covers all kinds
    // and not just the chosen one.
    m_rows.setFilter({});
    m_rows.emptyTable();
    const QDomElement set = reply.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    // A reply without a RecordSet leaves the table empty, which ends in a disabled combo and a
    // count of 0.
    if (!set.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(set, m_rows, {}, QString(), true);
    m_kind->setEnabled(m_rows.rowCount() > 0);
    // Puts the chosen kind's filter back on the new rows and redraws the grid.
    SetKind(m_kind->currentIndex());
}

void TfmCardSpecialtiesOperateHistory::SetKind(int kind)
{
    // Index -1, a combo without a selection, is treated like 0 and shows all kinds.
    if (kind <= 0)
        m_rows.setFilter({});
    else
        m_rows.setFilter([kind](const MemRow &row) { return row.value(QStringLiteral("intDataType")).toInt() == kind; });
    showRows();
}

void TfmCardSpecialtiesOperateHistory::showRows()
{
    // With a filter set, rowCount() and the row numbers refer to the rows that pass it, so the
    // grid and the count label follow the chosen kind.
    m_grid->setRowCount(m_rows.rowCount());
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        const QDateTime at = m_rows.valueAt(r, 0).toDateTime();
        const QStringList cells{ShownDateTime(at, QStringLiteral("yyyy-MM-dd HH:mm")),
                                m_rows.textAt(r, 1), m_rows.textAt(r, 2), m_rows.textAt(r, 3), m_rows.textAt(r, 4),
                                m_rows.textAt(r, 5)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_count->setText(QStringLiteral("记录数：%1").arg(m_rows.rowCount()));
}

} // namespace quellix
