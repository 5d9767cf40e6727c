#include "WageGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace quellix {

namespace {

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter in a cell being edited commits it and moves on, as Tab does.
class EnterAsTabDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            return QStyledItemDelegate::eventFilter(editor, &tab);
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

} // namespace

WageGridHeader::WageGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QStringList WageGridHeader::Levels(const QString &title) { return title.split(QLatin1Char('|')); }

QString WageGridHeader::HeaderText(const QString &title) { return Levels(title).join(QLatin1Char('\n')); }

QStringList WageGridHeader::levelsOf(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation()).toString().split(QLatin1Char('\n'))
                   : QStringList();
}

bool WageGridHeader::sameBand(int a, int b, int level) const
{
    const QStringList la = levelsOf(a), lb = levelsOf(b);
    // A column's own title is never a band it shares.
    if (level >= la.size() - 1 || level >= lb.size() - 1)
        return false;
    for (int i = 0; i <= level; ++i)
        if (la[i] != lb[i])
            return false;
    return true;
}

void WageGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    int depth = 1;
    for (int i = 0; i < count(); ++i)
        depth = std::max(depth, int(levelsOf(i).size()));
    if (depth == 1) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QStringList levels = levelsOf(logicalIndex);
    const int lineHeight = rect.height() / depth;
    auto paintCell = [&](const QRect &cell, const QString &text, bool own) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.section = logicalIndex;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.state |= QStyle::State_Enabled;
        if (own && isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
            opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
        painter->save();
        // Each column paints its share of a band; the text is centred over
        // the whole band, so the shares read as one cell.
        painter->setClipRect(rect.intersected(QRect(rect.left(), cell.top(), rect.width(), cell.height())));
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    };
    const int visual = visualIndex(logicalIndex);
    for (int level = 0; level < levels.size() - 1; ++level) {
        int first = visual, last = visual;
        while (first > 0 && sameBand(logicalIndex, this->logicalIndex(first - 1), level))
            --first;
        while (last < count() - 1 && sameBand(logicalIndex, this->logicalIndex(last + 1), level))
            ++last;
        const int left = sectionViewportPosition(this->logicalIndex(first));
        const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
        paintCell(QRect(left, rect.top() + level * lineHeight, right - left, lineHeight), levels[level], false);
    }
    const int ownTop = rect.top() + (int(levels.size()) - 1) * lineHeight;
    paintCell(QRect(rect.left(), ownTop, rect.width(), rect.bottom() + 1 - ownTop), levels.last(), true);
}

WageGrid::WageGrid(QWidget *parent) : QTableWidget(parent)
{
    setHorizontalHeader(new WageGridHeader(this));
    setItemDelegate(new EnterAsTabDelegate(this));
    setTabKeyNavigation(true);
}

void WageGrid::SetTitles(const QStringList &titles)
{
    QStringList shown;
    for (const QString &t : titles)
        shown << WageGridHeader::HeaderText(t);
    setHorizontalHeaderLabels(shown);
}

void WageGrid::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableWidget::keyPressEvent(&tab);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace quellix
