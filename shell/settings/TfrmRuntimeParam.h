#pragma once

#include "TRuntimeParamModel.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QPushButton;
class QTabWidget;
class QWidget;

namespace quellix {

class TDMSys;
class Tdm_Common;
class RuntimeParamServices;

// "系统运行参数": the twelve pages on which the manager edits the settings
// of every area. The values live in TRuntimeParamModel, which reads and
// writes them through their owners; the form mirrors them in its controls.
class TfrmRuntimeParam : public QDialog
{
public:
    TfrmRuntimeParam(TDMSys &sys, Tdm_Common &common, RuntimeParamServices &services, QWidget *parent = nullptr);

    // Creates the form, shows it modally and frees it; read-only (right 2)
    // the form shows the settings and writes nothing.
    static void ShowRuntimeParam(TDMSys &sys, Tdm_Common &common, RuntimeParamServices &services, bool readOnly = false,
                                 QWidget *parent = nullptr);
    void SetReadOnly();

    TRuntimeParamModel &Model() { return m_model; }
    QWidget *Control(const QString &name) const { return m_controls.value(name); }
    QTabWidget *Pages() const { return m_pages; }
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

    // The folder chooser of the backup path (tests answer it).
    std::function<std::optional<QString>(QWidget *parent, const QString &start)> ChooseFolder;

    // The handlers as the form binds them.
    void FormShow();
    bool BtnApplyClick();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildControl(const SettingField &field);
    void buttonClick(const QString &name);
    void showValues();
    void refreshEnabled();
    void guarded(const std::function<void()> &body);

    TDMSys &m_sys;
    Tdm_Common &m_common;
    RuntimeParamServices &m_services;
    TRuntimeParamModel m_model;
    QTabWidget *m_pages = nullptr;
    QHash<QString, QWidget *> m_controls;
    bool m_showing = false;
    bool m_readOnly = false;
};

} // namespace quellix
