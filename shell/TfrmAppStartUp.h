#pragma once

#include <QWidget>

namespace quellix {

// The borderless splash shown from the first moment of start-up until the
// main window is ready.
class TfrmAppStartUp : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmAppStartUp(QWidget *parent = nullptr);
    // Shows the splash and paints it at once.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quellix
