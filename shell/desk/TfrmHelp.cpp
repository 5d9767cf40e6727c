/*
 * Opens the help address outside the program and shows a small modal window with a link to the
 * same address.
 */
#include "TfrmHelp.h"

#include "ShellCommands.h"
#include "core/sys/TDMSys.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace quellix {

TfrmHelp::TfrmHelp(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("帮助文档"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(800, 600);
    // The pages themselves open in the desktop's browser: the program
    // carries no web engine of its own.
    auto *browser = new QTextBrowser(this);
    // Clicks go out through the OpenUrl connection below; with this on, QTextBrowser would open
    // the address a second time.
    browser->setOpenExternalLinks(false);
    browser->setHtml(QStringLiteral("<h2>帮助文档</h2><p><a href=\"%1\">%1</a></p>").arg(ShellCommands::HelpUrl()));
    connect(browser, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { ShellCommands::OpenUrl(url); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
}

void TfrmHelp::ShowHelp(TDMSys &sys, QWidget *parent)
{
    if (!sys.GetHelpVisible())
        return;
    TfrmHelp help(parent);
    // Called before exec(), which blocks until the window is closed.
    ShellCommands::OpenUrl(QUrl(ShellCommands::HelpUrl()));
    help.exec();
}

} // namespace quellix
