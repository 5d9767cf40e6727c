#pragma once

#include "commission/CategoryBandRules.h"
#include "commission/TurnoverBandRules.h"

#include <QString>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QWidget;

namespace quellix {

class CommissionStores;
class Tdm_DAO;

// The pieces the turnover-band editors share: the line that explains grey
// values, the band limits box, the job and employee boxes and the category
// list.
class BandEditorParts
{
public:
    BandEditorParts() = delete;

    // "注意：“灰色”" followed by `tail`, the grey word in grey.
    static QWidget *InheritedLegend(const QString &tail, QWidget *parent);
    // The lower and upper limit with "增加营业额区段", and the band box with
    // "删除区段" to delete one.
    struct BandLimits
    {
        QWidget *box = nullptr;
        QLineEdit *lower = nullptr;
        QLineEdit *upper = nullptr;
        QPushButton *append = nullptr;
        QComboBox *bands = nullptr;
        QPushButton *remove = nullptr;
    };
    static BandLimits MakeBandLimits(QWidget *parent);
    // Asks before a band goes with every value set in it.
    static bool ConfirmBandDelete(QWidget *parent);
    // One "lower～upper" entry per band, carrying its position; the first chosen.
    static void FillBandBox(QComboBox *box, const QList<TurnoverBandRules::Band> &bands);
    // A typed cell: empty is nothing, anything else must be a number.
    static std::optional<double> Entry(const QString &text);
    static void FillJobs(QComboBox *box, Tdm_DAO &dao);
    // The job and employee boxes under their captions, and "设置业绩类别"
    // at the far end.
    struct OwnerBar
    {
        QHBoxLayout *layout = nullptr;
        QComboBox *jobs = nullptr;
        QComboBox *employees = nullptr;
        QPushButton *groups = nullptr;
    };
    static OwnerBar MakeOwnerBar(const QString &jobCaption, const QString &employeeCaption, QWidget *parent);
    // "设置员工业绩分类"; true when the groups were saved.
    static bool EditGroups(CommissionStores &stores, QWidget *parent);
    // The caption of one value of a band: cost rate, then rate and fixed
    // amount for other clients, then for designated ones; "|" between levels.
    static QString ComponentTitle(int component, bool distSpecify);
    // "工种所属员工" (0: the job itself) and the job's employees.
    static void FillEmployees(QComboBox *box, Tdm_DAO &dao, int jobId);
    // The category pages: the statistics categories, else service and
    // product categories under the given captions.
    static void FillCategoryTabs(QTabBar *tabs, bool statistics, const QString &services, const QString &products);
    // The categories as grid rows, each with its id on the code cell and
    // `valueColumns` empty cells after the name.
    static void FillCategoryRows(QTableWidget *grid, const QList<CategoryBandRules::Category> &categories,
                                 int valueColumns);
};

} // namespace quellix
