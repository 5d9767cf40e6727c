#pragma once

#include "core/data/MemTable.h"

#include <QDialog>
#include <QDomDocument>

#include <functional>

class QComboBox;
class QLabel;
class QTableWidget;

namespace quellix {

class IWaitingCall;

// "会员卡特殊操作历史记录": the shop's card changes, losses, returns and
// activations as the server keeps them, filtered by kind.
class TfmCardSpecialtiesOperateHistory : public QDialog
{
    Q_OBJECT
public:
    // The history comes through the generic call behind the wait dialog.
    explicit TfmCardSpecialtiesOperateHistory(IWaitingCall &call, QWidget *parent = nullptr);

    static void ShowCardSpecialtiesOperateHistory(IWaitingCall &call, QWidget *parent = nullptr);
    // Downloads the history; raises the failure.
    void Download();
    // 0 all, else the kind (1 换卡, 2 挂失, 3 退卡, 4 激活).
    void SetKind(int kind);

    QComboBox *KindCombo() const { return m_kind; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *CountLabel() const { return m_count; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRows();

    IWaitingCall &m_call;
    MemTable m_rows;
    bool m_started = false;
    QComboBox *m_kind = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace quellix
