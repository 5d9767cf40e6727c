#pragma once

#include <QDialog>
#include <QString>

namespace quellix {

// One picture file shown stretched into an area of a given size, the size
// in the caption: the enlarged view of a member's portrait.
class TfrmMainImage : public QDialog
{
    Q_OBJECT
public:
    TfrmMainImage(const QString &fileName, int width, int height, QWidget *parent = nullptr);

    // Shows the window modally; it is freed when it closes.
    static void Execute(const QString &fileName, int width, int height, QWidget *parent = nullptr);
};

} // namespace quellix
