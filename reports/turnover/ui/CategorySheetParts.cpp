#include "CategorySheetParts.h"

#include "commission/ui/Tfm_SetKeyCorrelate.h"
#include "data_access/Tdm_DAO.h"
#include "reports/turnover/StatisticsCategories.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QScopeGuard>

namespace quellix::CategorySheetParts {

SheetGrid::Column CountColumn(const QString &field, const QString &title)
{
    return SheetGrid::Column{field, title, SheetGrid::Count, SheetGrid::CountSum};
}

SheetGrid::Column MoneyColumn(const QString &field, const QString &title)
{
    return SheetGrid::Column{field, title, SheetGrid::Money, SheetGrid::MoneySum};
}

QList<SheetGrid::Column> WithRunColumns(QList<SheetGrid::Column> fixed, int insertAfter, const RunColumns &run)
{
    int at = insertAfter + 1;
    for (const RunColumn &c : run.columns)
        fixed.insert(at++, c.count ? CountColumn(c.field, c.title) : MoneyColumn(c.field, c.title));
    return fixed;
}

bool SetUpCategories(StatisticsCategories &categories, QWidget *parent)
{
    PickList groups, free;
    categories.GroupList(groups);
    categories.FreeItemKinds(free);
    return Tfm_SetKeyCorrelate::Execute(QStringLiteral("设置统计项目大类"), groups, free, categories.Callbacks(), parent);
}

RunColumns Build(CategorySheet sheet, StatisticsCategories &categories, Tdm_DAO &dao, const CategorySwitches &s,
                 QProgressBar *bar)
{
    PickList service, product;
    dao.GetItemCategoryList(service, 3, false);
    dao.GetItemCategoryList(product, 4, false);
    const std::vector<CategoryLink> links = categories.CategoryList();
    if (!bar)
        return BuildCategoryColumns(sheet, links, service, product, s);
    bar->setFormat(QStringLiteral("初始进度 %p%"));
    bar->setRange(0, std::max<int>(1, int(links.size())));
    bar->setValue(0);
    bar->setVisible(true);
    const auto shown = [bar] {
        if (bar->isVisible())
            bar->repaint();
    };
    shown();
    // The bar goes back to the calculation's, however the build ends.
    const auto restore = qScopeGuard([bar] {
        bar->setVisible(false);
        bar->setFormat(QStringLiteral("计算进度 %p%"));
    });
    return BuildCategoryColumns(sheet, links, service, product, s, [bar, shown](int done) {
        bar->setValue(done);
        shown();
    });
}

void FillJobs(QComboBox *box, Tdm_DAO &dao)
{
    box->clear();
    box->addItem(QStringLiteral("00000.全部"), 0);
    PickList jobs;
    dao.GetJobList(jobs);
    for (const PickItem &j : jobs)
        box->addItem(j.text, j.id);
}

void FillPeriods(QComboBox *box, const QStringList &periods, const QString &now)
{
    box->clear();
    box->addItems(periods);
    const int i = box->findText(now);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

void FillBillRanges(QComboBox *box, const QString &notCard, const QString &card)
{
    box->clear();
    box->addItem(QStringLiteral("全部"), 0);
    box->addItem(notCard, 1);
    box->addItem(card, 2);
}

QProgressBar *MakeProgress(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setFormat(QStringLiteral("计算进度 %p%"));
    bar->setVisible(false);
    return bar;
}

bool RunExtraction(QProgressBar *bar, int steps, QWidget *parent,
                   const std::function<void(const std::function<void(int)> &)> &work)
{
    bar->setRange(0, std::max(1, steps));
    bar->setValue(0);
    bar->setVisible(true);
    bool done = false;
    try {
        // Each step is drawn and the window's own events are served between
        // the steps (its typing and clicks held back until the run ends, so
        // no second extraction starts inside this one): a long sheet shows
        // how far it is and is never taken for a hung window.
        work([bar](int step) {
            bar->setValue(step);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        done = true;
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), parent);
    }
    bar->setVisible(false);
    return done;
}

} // namespace quellix::CategorySheetParts
