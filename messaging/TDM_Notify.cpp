/*
 * Keeps a list of short messages in a memory table and has the host show it to the user. Server
 * and local messages both pass through append and then ShowIfPending, which calls the viewer once
 * the main window is active and no viewer is open. The viewer steps through the rows with the Move
 * methods, which share browse: it marks the row reached with status 2, raises the read counter and
 * emits CurrentChanged. RemoveReadMessage later takes rows with that status out again.
 */
#include "TDM_Notify.h"

#include "core/tools/DelphiFormat.h"

namespace quellix {

// Only the fields are defined here; the first append opens the table. Until then it is inactive,
// which is why the other methods test isActive before touching it.
TDM_Notify::TDM_Notify(IHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    m_messages.addField(QStringLiteral("intID"), FieldType::Integer);
    m_messages.addField(QStringLiteral("vhrMessage"), FieldType::String, 255);
    m_messages.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
    m_messages.addField(QStringLiteral("vhrFrom"), FieldType::String, 50);
    m_messages.addField(QStringLiteral("intSvrCate"), FieldType::Integer);
    m_messages.addField(QStringLiteral("intStatus"), FieldType::Integer);
}

// Leaves intStatus unset, which browse reads as not yet read. The number is the count of rows held
// plus one: with 3 rows the new one gets 4.
void TDM_Notify::append(const QString &text, const QDateTime &time, const QString &from, int category)
{
    if (!m_messages.isActive())
        m_messages.open();
    const int id = m_messages.rowCount() + 1;
    m_messages.append();
    m_messages.setValue(QStringLiteral("intID"), id);
    m_messages.setValue(QStringLiteral("vhrMessage"), text);
    m_messages.setValue(QStringLiteral("dtmTime"), time);
    m_messages.setValue(QStringLiteral("vhrFrom"), from);
    m_messages.setValue(QStringLiteral("intSvrCate"), category);
    m_messages.post();
}

void TDM_Notify::FetchServerMessages()
{
    ServerMessage m;
    while (m_host.PopMessageFromSvr(m)) {
        append(m.text, m.time, m.from, m.category);
        // ShowViewer is modal, so the next message is fetched only after the viewer closes; while
        // a viewer is already open the call returns at once and the rows just collect.
        ShowIfPending();
        // A fresh struct keeps a field the host leaves unset from carrying over from the previous
        // message.
        m = ServerMessage();
    }
}

void TDM_Notify::AddMessage(const QString &text)
{
    append(text, m_host.LocalNow(), QString(), 0);
    ShowIfPending();
}

void TDM_Notify::SetMainFormActive(bool active)
{
    m_mainActive = active;
    ShowIfPending();
}

int TDM_Notify::GetCount() const { return m_messages.isActive() ? m_messages.rowCount() : 0; }

// With 5 rows and 2 read the answer is 3; with 2 rows left and a read counter of 3 it is 0.
int TDM_Notify::GetUnreadCount() const
{
    // Read messages are removed as the viewer closes, so the read counter may
    // pass the rows left: none is unread then, never fewer than none.
    return std::max(0, GetCount() - m_readCount);
}

QString TDM_Notify::GetCounterText() const
{
    // The placeholders pick their argument by index, so the read count (%1) comes before the total
    // (%0). 5 rows with 2 read give "已读:2/5条 未读:3条".
    return Format(QStringLiteral("已读:%1:d/%0:d条 未读:%2:d条"), {GetCount(), m_readCount, GetUnreadCount()});
}

// Takes out at most one message per call, the one findRow gives for status 2. The read counter is
// not lowered.
void TDM_Notify::RemoveReadMessage(bool keep)
{
    if (!m_messages.isActive() || keep)
        return;
    const int status = m_messages.fieldIndex(QStringLiteral("intStatus"));
    const int row = m_messages.findRow(status, 2);
    if (row < 0)
        return;
    m_messages.moveTo(row);
    m_messages.remove();
    emit CurrentChanged();
}

// `move` shifts the table's cursor, and comparing the row before and after tells whether it got
// anywhere. `always` skips that comparison.
void TDM_Notify::browse(const std::function<void()> &move, bool always)
{
    if (!m_messages.isActive() || m_messages.isEmpty())
        return;
    const int before = m_messages.currentRow();
    move();
    // Going to the first message shows it even when it was current already;
    // a step past either end shows nothing new.
    if (!always && m_messages.currentRow() == before)
        return;
    // The counter never rises past the rows held: at 3 of 3 another showing leaves it at 3.
    if (m_readCount < m_messages.rowCount())
        ++m_readCount;
    if (m_messages.value(QStringLiteral("intStatus")).toInt() != 2) {
        m_messages.edit();
        m_messages.setValue(QStringLiteral("intStatus"), 2);
        m_messages.post();
    }
    emit CurrentChanged();
}

void TDM_Notify::MoveFirst() { browse([this] { m_messages.first(); }, true); }
void TDM_Notify::MovePrior() { browse([this] { m_messages.prior(); }, false); }
void TDM_Notify::MoveNext() { browse([this] { m_messages.next(); }, false); }

QString TDM_Notify::CurrentMessage() const
{
    if (!m_messages.isActive() || m_messages.isEmpty())
        return QString();
    return m_messages.value(QStringLiteral("vhrMessage")).toString();
}

// Every change that could make the viewer due ends here: a new message or the main window becoming
// active. The conditions are tested anew each time, so calling it too often does no harm.
void TDM_Notify::ShowIfPending()
{
    if (!m_mainActive || m_showing || GetCount() < 1)
        return;
    // Set before the modal call, because a message added while the viewer is open comes back into
    // this method and must not open a second one. The guard clears the flag even when ShowViewer
    // throws.
    m_showing = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{m_showing};
    m_host.ShowViewer(*this);
}

// The settings are written before the proxy switch is passed on, so a write that throws leaves the
// switch as it was.
void TDM_Notify::SaveAccessSettings()
{
    const AccessSettings s = m_host.CurrentAccessSettings();
    m_host.WriteAccessSettings(s);
    m_host.SetProxySwitch(s.useProxy);
}

} // namespace quellix
