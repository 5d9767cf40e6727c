#pragma once

#include <QHeaderView>

namespace quellix {

// Titles over one or more levels (a wage sheet's, a roster's class columns):
// a title written "band|title" shows its band above its own title, and
// neighbouring columns of the same band share one band cell, whose text is
// centred over them all rather than cut to each narrow column.
class BandedHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit BandedHeader(QWidget *parent = nullptr);

    // The levels of a title, top band first.
    static QStringList Levels(const QString &title);
    // The text the header keeps for a title: its levels one per line.
    static QString HeaderText(const QString &title);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList levelsOf(int logicalIndex) const;
    // Whether two columns show the same bands down to `level`.
    bool sameBand(int a, int b, int level) const;
};

} // namespace quellix
