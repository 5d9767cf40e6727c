/*
 * Turns the joined-member table into captions keyed by customer id, fills combo boxes from them
 * and takes the name back out of a caption. Load and NameOf must agree on the order of the parts
 * and on the comma between them.
 */
#include "MemberRemindCaptions.h"

#include "members/TDM_Member.h"

#include <QComboBox>
#include <QStringList>

namespace quellix {

QMap<int, QString> MemberRemindCaptions::Load(TDM_Member &member)
{
    member.LoadJoinMemberList();
    MemTable &list = member.dxMD_JoinMember;
    QMap<int, QString> captions;
    for (int row = 0; row < list.rowCount(); ++row) {
        auto text = [&](const char *field) { return list.textAt(row, list.fieldIndex(QLatin1String(field))); };
        // QMap keeps the ids ascending, which becomes the order of the combo; a repeated id keeps
        // its last row.
        captions.insert(text("ID").toInt(), QStringList{text("Code"), text("Name"), text("Sex")}.join(QLatin1Char(',')));
    }
    return captions;
}

void MemberRemindCaptions::FillCombo(QComboBox *combo, const QMap<int, QString> &captions, bool withEmpty)
{
    const QSignalBlocker block(combo);
    combo->clear();
    if (withEmpty)
        combo->addItem(QString(), 0);
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        combo->addItem(it.value(), it.key());
    // Without the empty item nothing is preselected, so the user has to choose.
    combo->setCurrentIndex(withEmpty ? 0 : -1);
}

QString MemberRemindCaptions::NameOf(const QString &caption)
{
    const QStringList parts = caption.split(QLatin1Char(','));
    return parts.size() >= 3 ? parts.at(1) : QString();
}

} // namespace quellix
