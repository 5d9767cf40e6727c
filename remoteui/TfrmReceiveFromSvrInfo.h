#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace quellix {

// The lines of text the member service sends with the shop's basic
// information, shown in a modal list.
class TfrmReceiveFromSvrInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmReceiveFromSvrInfo(const QStringList &lines, QWidget *parent = nullptr);
    static void Execute(const QStringList &lines, QWidget *parent = nullptr);
    QString Text() const;

private:
    QPlainTextEdit *C_SvrInfo;
};

} // namespace quellix
