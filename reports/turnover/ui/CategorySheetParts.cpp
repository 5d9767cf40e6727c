#include "CategorySheetParts.h"

#include "commission/ui/Tfm_SetKeyCorrelate.h"
#include "data_access/Tdm_DAO.h"
#include "reports/turnover/StatisticsCategories.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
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

namespace {

// An extraction stopped by "取消" or Escape.
struct Stopped
{
};

// While an extraction runs, the program's typing and clicks wait, except
// "取消" and Escape, which stop it; closing the window waits too.
class HoldInput final : public QObject
{
public:
    HoldInput(QPushButton *cancel, bool &stopped) : m_cancel(cancel), m_stopped(stopped)
    {
        qApp->installEventFilter(this);
    }
    ~HoldInput() override { qApp->removeEventFilter(this); }
    HoldInput(const HoldInput &) = delete;
    HoldInput &operator=(const HoldInput &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                m_stopped = true;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return watched != m_cancel;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    QPushButton *m_cancel;
    bool &m_stopped;
};

// The row of the layout `from` (or of a layout inside it) that holds `bar`.
QBoxLayout *layoutHolding(QLayout *from, QWidget *bar)
{
    if (!from)
        return nullptr;
    if (auto *row = qobject_cast<QBoxLayout *>(from); row && row->indexOf(bar) >= 0)
        return row;
    for (int i = 0; i < from->count(); ++i)
        if (QBoxLayout *found = layoutHolding(from->itemAt(i)->layout(), bar))
            return found;
    return nullptr;
}

} // namespace

bool RunExtraction(QProgressBar *bar, int steps, QWidget *parent,
                   const std::function<void(const std::function<void(int)> &)> &work)
{
    bar->setRange(0, std::max(1, steps));
    bar->setValue(0);
    bar->setVisible(true);
    // "取消" beside the bar, where the sheet's layout has room for it.
    auto *cancel = new QPushButton(QStringLiteral("取消"), bar->parentWidget());
    bool stopped = false;
    QObject::connect(cancel, &QPushButton::clicked, cancel, [&stopped] { stopped = true; });
    if (QBoxLayout *row = layoutHolding(bar->parentWidget() ? bar->parentWidget()->layout() : nullptr, bar))
        row->insertWidget(row->indexOf(bar) + 1, cancel);
    cancel->setVisible(true);
    bool done = false;
    try {
        HoldInput hold(cancel, stopped);
        // Each step is drawn and the window's events are served between the
        // steps; its typing and clicks wait until the run ends (so no second
        // extraction starts inside this one), but "取消" and Escape stop it:
        // a long sheet shows how far it is, is never taken for a hung
        // window, and can be given up.
        work([bar, &stopped](int step) {
            bar->setValue(step);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (stopped)
                throw Stopped{};
        });
        done = true;
    } catch (const Stopped &) {
        // Given up: the rows keep what was taken so far.
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), parent);
    }
    delete cancel;
    bar->setVisible(false);
    return done;
}

} // namespace quellix::CategorySheetParts
