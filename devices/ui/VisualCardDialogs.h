#pragma once

#include "devices/IVisualCardDialogs.h"

namespace quellix {

class TDM_VisualCard;

// The visual-card module's dialogs over the active window: reading and
// making card numbers, the options of a kind and the print formats.
class VisualCardDialogs : public IVisualCardDialogs
{
public:
    explicit VisualCardDialogs(TDM_VisualCard &visual) : m_visual(visual) {}

    QString ReadCardNO(const std::function<QString()> &reader) override;
    void WriteCardNO(const std::function<bool(const QString &)> &writer) override;
    void ShowOptions(int kind) override;
    void ShowPrintFmt(int category) override;

private:
    TDM_VisualCard &m_visual;
};

} // namespace quellix
