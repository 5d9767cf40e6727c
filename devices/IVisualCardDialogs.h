#pragma once

#include <QString>

#include <functional>

namespace quellix {

// The visual-card printer's dialogs, which the device module opens: the
// read dialog calls `reader` until it answers a number (empty when closed
// without one); the make dialog calls `writer` for every card; the options
// of a kind and the print formats of a category. The device forms implement
// it; start-up hands it to the module.
class IVisualCardDialogs
{
public:
    virtual ~IVisualCardDialogs() = default;

    virtual QString ReadCardNO(const std::function<QString()> &reader) = 0;
    virtual void WriteCardNO(const std::function<bool(const QString &)> &writer) = 0;
    virtual void ShowOptions(int kind) = 0;
    virtual void ShowPrintFmt(int category) = 0;
};

} // namespace quellix
