#pragma once

#include <QMetaType>
#include <QString>

namespace quellix {

// What a tree node of the base-data code tree (and other trees) carries: an
// id, two texts and a kind; kind 1 marks system data that may not be edited.
struct TTreeNodeData
{
    int id = 0;
    QString str1;
    QString str2;
    int kind = 0;

    static QString SystemNodeText() { return QStringLiteral("该项目节点是系统数据，不能修改！"); }
};

} // namespace quellix

Q_DECLARE_METATYPE(quellix::TTreeNodeData)
