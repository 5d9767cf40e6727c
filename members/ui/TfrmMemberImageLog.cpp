/*
 * Shows a customer's dated pictures a page at a time and edits the current one in a panel beside
 * the grid. m_log holds the loaded page together with the row being edited, and grid and panel are
 * both redrawn from it. The pager asks the member service for the count and the rows, then goes to
 * the first row and refreshes. Typing stays in the panel until Save copies it into the row, sends
 * the row to the service and posts it. Prepare has to run before the window is shown, since it
 * sets up the picture frame and loads the first page.
 */
#include "TfrmMemberImageLog.h"

#include "MemberLogPager.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TDateTime.h"
#include "members/TDM_Member.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {
namespace {

// The person and, when one was kept, the time.
QString imageLogStamp(const QString &man, const QVariant &time)
{
    // A value that does not convert to a date and time gives an invalid t. The person then stands
    // alone, without a trailing space.
    const QDateTime t = time.toDateTime();
    return time.isValid() && t.isValid() ? man + QLatin1Char(' ') + FormatDateTime(QStringLiteral("YYYY年MM月DD日 HH:NN:SS"), t)
                                         : man;
}

} // namespace

TfrmMemberImageLog::TfrmMemberImageLog(MemberFormServices services, int memberId, const QString &memberName,
                                       QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_memberId(memberId), m_memberName(memberName)
{
    setObjectName(QStringLiteral("frmMemberImageLog"));
    setWindowTitle(QStringLiteral("顾客图片记录"));
    m_log.setFields(TDM_Member::MemberImageLogFields());
    m_log.open();
    // The order matters: the widths set below address columns 1 and 4, the two that hold a date
    // and time.
    m_columns = {{QStringLiteral("MemberName"), QStringLiteral("顾客"), {}},
                 {QStringLiteral("RegDate"), QStringLiteral("消费日期"), &MemberGrid::DateTimeText},
                 {QStringLiteral("ImageRemark"), QStringLiteral("说明"), {}},
                 {QStringLiteral("CreateMan"), QStringLiteral("创建人"), {}},
                 {QStringLiteral("CreateTime"), QStringLiteral("创建时间"), &MemberGrid::DateTimeText}};

    TDM_Member *member = &m_s.member;
    // The first callback gives the number of rows, the second loads a stretch of them into m_log.
    // Going to the first row before refresh() makes the panel show the top of the new page.
    m_pager = new MemberLogPager([this, member] { return member->GetMemberImageLogCount(m_memberId); },
                                 [this, member](int first, int rows) {
                                     member->LoadMemberImageLog(m_log, m_memberId, first, rows);
                                     m_log.first();
                                     refresh();
                                 },
                                 this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdImageLog"));
    MemberGrid::Setup(m_grid, m_columns);
    m_grid->setColumnWidth(1, 140);
    m_grid->setColumnWidth(4, 140);
    // Filling the grid can move its current cell too. A signal for the row m_log already stands on
    // is ignored, because going on would cancel an edit in progress, such as the row NewRow has
    // just added. On a real move the unposted row is cancelled before the table goes to the other
    // row. An emptied grid reports row -1, which the range test drops.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_log.rowCount() && row != m_log.currentRow()) {
            m_log.cancel();
            m_log.moveTo(row);
            rowChanged();
        }
    });

    auto *edit = new QGroupBox(QStringLiteral("编辑"), this);
    m_name = new QLineEdit(edit);
    m_name->setObjectName(QStringLiteral("edtMemberName"));
    m_name->setReadOnly(true);
    m_date = new QDateTimeEdit(edit);
    m_date->setObjectName(QStringLiteral("dteRegDate"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_date->setCalendarPopup(true);
    m_remark = new QPlainTextEdit(edit);
    m_remark->setObjectName(QStringLiteral("memImageRemark"));
    m_remark->setMaximumHeight(60);
    m_picture = new TFram_MemberPicture(m_s.images, m_s.run, edit);
    m_picture->SetCaption(QStringLiteral("图片"));
    m_created = new QLineEdit(edit);
    m_created->setObjectName(QStringLiteral("edtCreated"));
    m_created->setReadOnly(true);
    m_edited = new QLineEdit(edit);
    m_edited->setObjectName(QStringLiteral("edtEdited"));
    m_edited->setReadOnly(true);
    auto *form = new QFormLayout(edit);
    form->addRow(QStringLiteral("顾　　客"), m_name);
    form->addRow(QStringLiteral("日　　期"), m_date);
    form->addRow(QStringLiteral("说　　明"), m_remark);
    form->addRow(m_picture);
    form->addRow(QStringLiteral("创 建 人"), m_created);
    form->addRow(QStringLiteral("修 改 人"), m_edited);

    auto *buttons = new QHBoxLayout;
    const QList<QPair<QString, std::function<void()>>> actions{
        {QStringLiteral("新增"), [this] { NewRow(); }},
        {QStringLiteral("保存"), [this] { Save(); }},
        {QStringLiteral("取消"), [this] { CancelEdit(); }},
        {QStringLiteral("删除"), [this] { DeleteRow(); }},
        // The picture log offers no export.
        {QStringLiteral("导出"), [] {}},
        {QStringLiteral("关闭"), [this] { reject(); }},
    };
    // Paired with the actions by position, so both lists need the same order and this one must be
    // at least as long.
    const char *names[] = {"btnNew", "btnSave", "btnCancel", "btnDelete", "btnExport", "btnClose"};
    for (int i = 0; i < actions.size(); ++i) {
        auto *b = new QPushButton(actions[i].first, this);
        b->setObjectName(QLatin1String(names[i]));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in one of the
        // fields would then press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, actions[i].second);
        buttons->addWidget(b);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addWidget(m_pager);
    auto *right = new QVBoxLayout;
    right->addLayout(buttons);
    right->addWidget(edit, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(810, 522);
}

TfrmMemberImageLog::~TfrmMemberImageLog()
{
    // A row still being edited is dropped before the table closes; leaving the window does not
    // save it.
    m_log.cancel();
    m_log.close();
}

// The picture frame gets its path and address first, because loading the page ends in rowChanged,
// which already shows a picture.
void TfrmMemberImageLog::Prepare()
{
    m_picture->Init(m_s.LocalImagePath, m_s.CommandUrl, false);
    try {
        m_pager->Click(MemberLogPager::First);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Needed after a failed load: the exception may have come before the pager's callback reached
    // its own refresh, and grid and panel must still match m_log.
    refresh();
}

void TfrmMemberImageLog::refresh()
{
    MemberGrid::Fill(m_grid, m_log, m_columns);
    rowChanged();
}

// Copies the current row into the panel and writes nothing back. An empty table clears the fields
// and the picture.
void TfrmMemberImageLog::rowChanged()
{
    const bool has = !m_log.isEmpty();
    m_name->setText(has ? m_log.asString(QStringLiteral("MemberName")) : QString());
    m_date->setDateTime(has ? m_log.asDateTime(QStringLiteral("RegDate")) : QDateTime());
    m_remark->setPlainText(has ? m_log.asString(QStringLiteral("ImageRemark")) : QString());
    m_created->setText(has ? imageLogStamp(m_log.asString(QStringLiteral("CreateMan")),
                                           m_log.value(QStringLiteral("CreateTime")))
                           : QString());
    m_edited->setText(has ? imageLogStamp(m_log.asString(QStringLiteral("EditMan")),
                                          m_log.value(QStringLiteral("EditTime")))
                          : QString());
    m_picture->SketchName = has ? m_log.asString(QStringLiteral("SketchImage")) : QString();
    m_picture->MainName = has ? m_log.asString(QStringLiteral("MainImage")) : QString();
    m_picture->ShowImage(m_picture->SketchName);
    // Reset last, so that a change made by the user from here on is what Save sees as a new or
    // cleared picture.
    m_picture->Modified = false;
}

// An earlier unposted row is dropped first. The new row lives in m_log alone until Save; it has no
// member id yet, which Save fills in.
void TfrmMemberImageLog::NewRow()
{
    m_log.cancel();
    m_log.append();
    m_log.setValue(QStringLiteral("MemberName"), m_memberName);
    m_log.setValue(QStringLiteral("RegDate"), m_s.context.Now());
    MemberGrid::Fill(m_grid, m_log, m_columns);
    rowChanged();
    m_date->setFocus();
}

void TfrmMemberImageLog::CancelEdit()
{
    m_log.cancel();
    refresh();
}

// Writes the panel into the current row, stores it through the member service and posts it once
// the service has accepted it. A refusal or an exception cancels the row and redraws the stored
// state.
void TfrmMemberImageLog::Save()
{
    QStringList oldPictures;
    try {
        // After NewRow the table is already editing. Otherwise the user has typed over a stored
        // row, which is opened now, or into an empty panel, which becomes a new row.
        if (!m_log.isEditing()) {
            if (m_log.isEmpty())
                m_log.append();
            else
                m_log.edit();
        }
        if (m_log.asInteger(QStringLiteral("MemberID")) < 1)
            m_log.setValue(QStringLiteral("MemberID"), m_memberId);
        if (m_log.asString(QStringLiteral("MemberName")).isEmpty())
            m_log.setValue(QStringLiteral("MemberName"), m_memberName);
        m_log.setValue(QStringLiteral("RegDate"), m_date->dateTime());
        m_log.setValue(QStringLiteral("ImageRemark"), m_remark->toPlainText());
        // A row without a creator is being saved for the first time and gets the creation stamp.
        // Later saves leave that stamp alone and renew the editor's.
        if (m_log.asString(QStringLiteral("CreateMan")).isEmpty()) {
            m_log.setValue(QStringLiteral("CreateMan"), m_s.context.UserName());
            m_log.setValue(QStringLiteral("CreateTime"), m_s.context.Now());
        } else {
            m_log.setValue(QStringLiteral("EditMan"), m_s.context.UserName());
            m_log.setValue(QStringLiteral("EditTime"), m_s.context.Now());
        }
        // With an untouched picture both names stay and nothing is marked for deletion. Otherwise
        // the old names are collected and the fields blanked. If the frame still holds a picture,
        // it is saved under new names; if it was cleared, the fields stay empty.
        if (m_picture->Modified) {
            // Whatever the row named goes once the row names something else.
            for (const char *field : {"SketchImage", "MainImage"}) {
                const QString old = m_log.asString(QLatin1String(field)).trimmed();
                if (!old.isEmpty())
                    oldPictures << old;
                m_log.setValue(QLatin1String(field), QString());
            }
            if (!m_picture->GetPng().isNull()) {
                QString thumb, main;
                m_picture->SaveImage(thumb, main);
                m_log.setValue(QStringLiteral("SketchImage"), thumb);
                m_log.setValue(QStringLiteral("MainImage"), main);
            }
            m_picture->Modified = false;
        }
        // A positive ID marks a row the service already knows, so it is updated; otherwise it is
        // inserted.
        if (m_log.asInteger(QStringLiteral("ID")) > 0) {
            if (!m_s.member.UpdateMemberImageLog(m_log)) {
                // The cancelled row names its old pictures again, so this return must come before
                // they are deleted.
                m_log.cancel();
                refresh();
                return;
            }
        } else {
            const int id = m_s.member.InsertMemberImageLog(m_log);
            if (id < 1) {
                m_log.cancel();
                refresh();
                return;
            }
            // With the new id in the row, the next Save updates it and does not insert it a second
            // time.
            m_log.setValue(QStringLiteral("ID"), id);
        }
        m_log.post();
    } catch (const Exception &e) {
        m_log.cancel();
        refresh();
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    // The failure paths have returned by now, so the posted row no longer names these pictures.
    m_picture->DeleteOldImages(oldPictures);
    MemberGrid::Fill(m_grid, m_log, m_columns);
    rowChanged();
}

void TfrmMemberImageLog::DeleteRow()
{
    // Tested before the question, so the user is not asked about nothing.
    if (m_log.isEmpty())
        return;
    MemberLogPager::ConfirmAndDelete(this, [this] {
        // Dropping an unsaved new row may leave the table empty, hence the second test inside the
        // callback.
        m_log.cancel();
        if (m_log.isEmpty())
            return false;
        const int id = m_log.asInteger(QStringLiteral("ID"));
        // The service deletes first, and a refusal keeps the row on screen. A row without an id
        // was never stored and is removed from the table alone.
        if (id > 0 && !m_s.member.DeleteMemberImageLog(id))
            return false;
        m_log.remove();
        refresh();
        return true;
    });
}

void TfrmMemberImageLog::Execute(const MemberFormServices &services, int memberId, const QString &memberName,
                                 QWidget *parent)
{
    // The log lives on the stack, so its destructor cancels and closes the table when the window
    // is done.
    TfrmMemberImageLog log(services, memberId, memberName, parent);
    log.Prepare();
    log.exec();
}

} // namespace quellix
