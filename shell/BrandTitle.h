#pragma once

// The program's name as the start-up splash and the log-in window show it on
// their blue gradient: large, bold and white. One place so both stay alike.
#include <QLabel>
#include <QWidget>

namespace quellix {

inline QLabel *makeBrandTitle(QWidget *parent)
{
    auto *title = new QLabel(QStringLiteral("Lorvant管理软件"), parent);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    return title;
}

} // namespace quellix
