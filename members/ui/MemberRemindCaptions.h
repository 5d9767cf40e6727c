#pragma once

#include <QMap>
#include <QString>

class QComboBox;

namespace quellix {

class TDM_Member;

// The customers as both reminder screens name them: code, name and sex
// joined by ",", keyed by the customer's id, from the shop's member list.
class MemberRemindCaptions
{
public:
    MemberRemindCaptions() = delete;
    static QMap<int, QString> Load(TDM_Member &member);
    // One item per customer (its id as data); `withEmpty` puts an empty
    // item of id 0 first.
    static void FillCombo(QComboBox *combo, const QMap<int, QString> &captions, bool withEmpty);
    // The name part of a caption: the second part, when it has three.
    static QString NameOf(const QString &caption);
};

} // namespace quellix
