#pragma once

class QWidget;

namespace quellix {

// Stands in for the back-calculation's dialog of card operations whose
// server and client records disagree until it is built: it answers
// "功能尚未提供".
class CardResultDisposePending
{
public:
    CardResultDisposePending() = delete;
    static void Show(QWidget *parent);
};

} // namespace quellix
