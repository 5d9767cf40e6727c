#include "ProgramStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QTextDocument>
#include <QToolTip>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>
#include <QWidget>

namespace quellix {
namespace {

QIcon pngIcon(const char *name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(name))
                                .arg(size),
                            "PNG");
        // The built-in PNG reader, without asking the plugins first.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// A one-line box holds whole characters on one line: a pasted line break,
// tab, DEL or any other control character goes (a tab would only look like
// spaces in a name, and be stored as a tab), and the box's length limit, which counts UTF-16 units, never leaves
// half of a character outside the basic plane (an emoji) at its end.
class OneLineValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int at = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            bool drop = c.category() == QChar::Other_Control;
            if (c.isHighSurrogate())
                drop = i + 1 >= input.size() || !input.at(i + 1).isLowSurrogate();
            else if (c.isLowSurrogate())
                drop = i == 0 || !input.at(i - 1).isHighSurrogate();
            if (drop) {
                if (i < pos)
                    --at;
                continue;
            }
            kept.append(c);
        }
        input = kept;
        pos = at;
        return Acceptable;
    }
};

} // namespace

ProgramStyle::ProgramStyle(const QString &key) : QProxyStyle(key) {}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    const bool rtl = widget ? widget->layoutDirection() == Qt::RightToLeft : QApplication::isRightToLeft();
    QIcon icon;
    // An icon theme of the desktop has its say first, as in the base style.
    // The freedesktop fallback that X gives without a desktop holds no such
    // arrows: the base style then draws the same pictures as below.
    if (const QString theme = QIcon::themeName(); !theme.isEmpty() && theme != QIcon::fallbackThemeName())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        icon = rtl ? pngIcon("toolbar-ext-h-rtl", {8, 16, 32}) : pngIcon("toolbar-ext-h", {8, 16, 32});
    else if (standardIcon == SP_ToolBarVerticalExtensionButton)
        icon = pngIcon("toolbar-ext-v", {5, 10, 20});
    // A theme or a Qt without these pictures: the platform's style decides.
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // The platform's style here (Fusion) draws the thumb lighter than the
    // groove around it, nearly as white as the grid beside it: the grey
    // groove left above a thumb at the end reads as a small thumb at the top.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)
        || styleHint(SH_ScrollBar_Transient, option, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (thumb.isEmpty() || bar->maximum <= bar->minimum)
        return;
    const QColor face = bar->palette.color(QPalette::Button);
    const bool pressed = (bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider);
    const bool hovered = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
    const QColor fill = !(bar->state & State_Enabled) ? face.darker(115)
                        : pressed                      ? face.darker(165)
                        : hovered                      ? face.darker(150)
                                                       : face.darker(135);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(face.darker(175), 1));
    painter->setBrush(fill);
    const QRectF shape = QRectF(thumb).adjusted(horizontal ? 0.5 : 2.5, horizontal ? 2.5 : 0.5, horizontal ? -0.5 : -2.5,
                                                horizontal ? -2.5 : -0.5);
    painter->drawRoundedRect(shape, 2, 2);
    painter->restore();
}

void ProgramStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    // A box that checks its own input (a number, a spin box's) keeps its check.
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !edit->validator())
        edit->setValidator(new OneLineValidator(edit));
}

void ProgramStyle::polish(QApplication *app)
{
    QProxyStyle::polish(app);
    app->installEventFilter(this);
}

void ProgramStyle::unpolish(QApplication *app)
{
    app->removeEventFilter(this);
    QProxyStyle::unpolish(app);
}

bool ProgramStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QProxyStyle::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const auto *help = static_cast<QHelpEvent *>(event);
    QString tip;
    // A grid's tip is its cell's; any other widget's its own.
    auto *view = widget->parentWidget() ? qobject_cast<QAbstractItemView *>(widget->parentWidget()) : nullptr;
    if (view && view->viewport() == widget)
        tip = view->indexAt(help->pos()).data(Qt::ToolTipRole).toString();
    else
        tip = widget->toolTip();
    if (tip.isEmpty() || !Qt::mightBeRichText(tip) || widget->property("richToolTip").toBool())
        return QProxyStyle::eventFilter(watched, event);
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), widget);
    return true;
}

} // namespace quellix
