#pragma once

#include <QDialog>

namespace quellix {

class TDMSys;

// "帮助文档": the makers' help pages, when this installation shows help.
class TfrmHelp : public QDialog
{
    Q_OBJECT

public:
    // Nothing when the help switch is off.
    static void ShowHelp(TDMSys &sys, QWidget *parent = nullptr);

    explicit TfrmHelp(QWidget *parent = nullptr);
};

} // namespace quellix
