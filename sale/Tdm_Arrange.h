#pragma once

#include "sale/IItemArrange.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace quellix {

class DbConnection;
class IRunContext;

// Keeps the dispatches of bill lines: who works on a line in which work role
// and when. The dispatches in progress, and those made in this run, are held
// in memory for the frame's status marks; every change is written at once.
// It prints nothing itself: the dispatch sheet goes to the printing slot.
class Tdm_Arrange : public IItemArrange
{
public:
    // The printed dispatch sheet ("派工单").
    struct Sheet
    {
        QString billCode, handTag, time, itemName;
        struct Row
        {
            QString role, employee;   // employee as code + ":" + name
        };
        QList<Row> rows;
    };

    // Where the dispatch sheet goes to paper.
    class ISheetPrinter
    {
    public:
        virtual ~ISheetPrinter() = default;
        virtual void Print(const Sheet &sheet) = 0;
    };

    struct Arrange
    {
        int id = 0;
        QString billCode, handTag;
        int itemId = 0;
        QString sTime, eTime;
        int status = 0;
        int priorId = 0;
    };

    static constexpr int InProgress = 0;
    static constexpr int Completed = 1;
    static constexpr int Cancelled = 2;

    // The options live in the run parameters and the clock is the business
    // clock of `context`; without a printer (a test's module) no sheet prints.
    Tdm_Arrange(IRunContext &context, ISheetPrinter *printer);
    Tdm_Arrange(const Tdm_Arrange &) = delete;
    Tdm_Arrange &operator=(const Tdm_Arrange &) = delete;

    // Binds the module to the database, reads the options and the
    // dispatches in progress.
    void SetConnection(DbConnection &db);

    bool GetDispatchEnabled() const;
    void SetDispatchEnabled(bool on);
    bool GetCompleteOnSettle() const;
    void SetCompleteOnSettle(bool on);
    // Completes every dispatch in progress that a line of the bill points to.
    void CompleteBillArranges(int billId);
    // The sheet of a dispatch as it prints.
    Sheet ArrangeSheet(int arrangeId);
    const std::vector<Arrange> &Arranges() const { return m_arranges; }

    int GetArrangeStatus(int arrangeId) override;
    int ItemArrange(int arrangeId, int itemId, const QString &billCode, const QString &handTag,
                    const QStringList &roles, bool print, bool completePrior, bool clearDetails) override;
    void ArrangeCancel(int arrangeId) override;
    void ArrangeComplete(int arrangeId) override;
    void RePrintArrangeBill(int arrangeId) override;
    bool IsArrangeChanged(int arrangeId, const QStringList &roles) override;
    QString GetArrangeParam(const QString &name) override;
    void SetArrangeParam(const QString &name, const QString &value) override;

private:
    struct RoleEntry
    {
        int roleId = 0;
        int employeeId = 0;
    };
    static std::vector<RoleEntry> parseRoles(const QStringList &roles);
    DbConnection &db() const;
    void reloadInProgress();
    // The dispatch in memory, reloading once when missing; null when still missing.
    Arrange *findArrange(int arrangeId);
    void finish(int arrangeId, int status);
    QString nowText() const;
    bool *option(const QString &name);
    QString runKey(const QString &name) const;

    IRunContext &m_ctx;
    ISheetPrinter *m_printer;
    DbConnection *m_db = nullptr;
    std::vector<Arrange> m_arranges;
    bool m_print = false;
    bool m_beforeAppend = false;
    bool m_priorComplete = false;
    bool m_clearDetails = true;
};

} // namespace quellix
