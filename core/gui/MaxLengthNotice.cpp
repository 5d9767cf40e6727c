#include "MaxLengthNotice.h"

#include <QLineEdit>
#include <QToolTip>

namespace quellix {

QString MaxLengthNotice::Text(int maxLength) { return QStringLiteral("最多只能输入%1个字符").arg(maxLength); }

void MaxLengthNotice::Attach(QLineEdit *edit)
{
    if (!edit)
        return;
    // A key the field refused for a validator is not a length matter.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        if (edit->text().size() < edit->maxLength())
            return;
        const QString text = Text(edit->maxLength());
        edit->setToolTip(text);
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
    });
}

} // namespace quellix
