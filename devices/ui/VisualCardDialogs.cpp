/*
 * Opens each visual-card dialog as a modal-style call parented to whichever window is active at
 * that moment, handing it the shared data module or the caller's callbacks.
 */
#include "VisualCardDialogs.h"

#include "TFram_VisualCardOptions.h"
#include "TfrmVisualCard_PrintFmt_Set.h"
#include "TfrmVisualCardReadNO.h"
#include "TfrmVisualCardWriteNO.h"
#include "devices/TDM_VisualCard.h"

#include <QApplication>

namespace quellix {

QString VisualCardDialogs::ReadCardNO(const std::function<QString()> &reader)
{
    return TfrmVisualCardReadNO::Execute(reader, QApplication::activeWindow());
}

void VisualCardDialogs::WriteCardNO(const std::function<bool(const QString &)> &writer)
{
    // The lambda copies this pointer instead of capturing the object, so reading back depends only
    // on the data module staying alive.
    TDM_VisualCard *visual = &m_visual;
    TfrmVisualCardWriteNO::Execute(writer, [visual] { return visual->ReadCardNO(); }, QApplication::activeWindow());
}

void VisualCardDialogs::ShowOptions(int kind) { VisualCardOptionDialog::Execute(m_visual, kind, QApplication::activeWindow()); }

void VisualCardDialogs::ShowPrintFmt(int category)
{
    TfrmVisualCard_PrintFmt_Set::Execute(m_visual, category, QApplication::activeWindow());
}

} // namespace quellix
