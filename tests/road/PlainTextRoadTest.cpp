// Data shown as the text it is, on the program as scripts/run ships it: a
// member, an employee, an item and the shop named in HTML, and every window
// the menu opens looked at under the program's own style.
#include "tests/road/RoadProgram.h"

#include "app/ShellModules.h"
#include "core/gui/ProgramStyle.h"
#include "shell/TdmSystemWin.h"
#include "staff/wages/ui/TfrmEmployeeWage.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

using road::RoadProgram;

class PlainTextRoad : public RoadProgram
{
};

} // namespace

// No label of any window shows a name as HTML: where a label holds the
// data's own marks it shows them as characters.
TEST_F(PlainTextRoad, NoWindowOfTheMenuReadsDataAsRichText)
{
    const QString hostile = QStringLiteral("<h1>Amy</h1><font color=white>0001</font><img src=x>");
    issueCard(createCardType(), QStringLiteral("8101"), 300, 300,
              {{QStringLiteral("Code"), QStringLiteral("0009")}, {QStringLiteral("Name"), hostile},
               {QStringLiteral("MobilePhone"), QStringLiteral("13800000009")}});
    db().exec(QStringLiteral("update Employee set vhrName=? where vhrName='张三'"), {hostile});
    db().exec(QStringLiteral("update ProductItem set vhrName=? where vhrCode='001'"), {hostile});
    db().exec(QStringLiteral("update UseCompany set vhrName=?"), {hostile});

    // The program's style, as main() sets it; the run's own put back after.
    const QString base = QApplication::style()->name();
    QApplication::setStyle(new ProgramStyle(base));
    MessageService::Script script;
    for (int i = 0; i < 5000; ++i)
        script.answer(MessageService::Answer::Cancel);
    QMap<QString, QSet<QString>> rich; // window -> labels that read the data as HTML
    int holding = 0;
    const auto look = [&](QWidget *w) {
        for (QLabel *label : w->findChildren<QLabel *>()) {
            if (!label->text().contains(hostile))
                continue;
            ++holding;
            label->ensurePolished();
            if (label->textFormat() != Qt::PlainText)
                rich[QString::fromLatin1(w->metaObject()->className())].insert(
                    label->objectName().isEmpty() ? QString::fromLatin1(label->parent()->metaObject()->className())
                                                  : label->objectName());
        }
    };
    // The wage sheet asks its start month before it opens: the month offered.
    const auto answer = [](QWidget *w) {
        if (auto *start = qobject_cast<TfrmWageAccountPeriod *>(w)) {
            start->btnOk->click();
            return true;
        }
        return false;
    };
    bool sawWages = false;
    const int opened = road::WalkMenuWindows(
        modules.shell->systemWin(), modules.shell->mainWindow().get(),
        [&](QWidget *w) {
            sawWages = sawWages || qobject_cast<TfrmEmployeeWage *>(w) != nullptr;
            look(w);
        },
        true, nullptr, answer);
    QApplication::setStyle(QStyleFactory::create(base));
    EXPECT_GT(opened, 50);
    EXPECT_TRUE(sawWages) << "the wage sheet was not reached";
    // The names reached the windows: the walk looked at labels that show them.
    EXPECT_GE(holding, 1);
    for (auto it = rich.cbegin(); it != rich.cend(); ++it) {
        QStringList labels = it.value().values();
        labels.sort();
        ADD_FAILURE() << it.key().toStdString() << " shows data as rich text in " << labels.join(QStringLiteral(", ")).toStdString();
    }
}
