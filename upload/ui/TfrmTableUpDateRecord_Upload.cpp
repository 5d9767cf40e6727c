/*
 * Lets the user put the marked rows of one table on the upload queue at once. The dialog owns the
 * module it is given, takes its texts from the module's table name and calls UploadMarked directly
 * in the click handler.
 */
#include "TfrmTableUpDateRecord_Upload.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "upload/TDM_Model_TableUpdateRecord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

// The mark %0:s is replaced as plain text, so a pattern must spell it exactly so.
// Caption("business_day") gives 【经营状况】加入到上传队列.
QString withName(const QString &pattern, const QString &table)
{
    if (table.compare(QLatin1String("Business_Day"), Qt::CaseInsensitive) != 0)
        return pattern;
    QString text = pattern;
    return text.replace(QLatin1String("%0:s"), QStringLiteral("经营状况"));
}

} // namespace

QString TfrmTableUpDateRecord_Upload::Caption(const QString &table)
{
    return withName(QStringLiteral("【%0:s】加入到上传队列"), table);
}

QString TfrmTableUpDateRecord_Upload::Title(const QString &table)
{
    return withName(QStringLiteral("将【%0:s】需要上传的数据，加入到上传队列中，系统会自动上传。"), table);
}

TfrmTableUpDateRecord_Upload::TfrmTableUpDateRecord_Upload(std::unique_ptr<TDM_Model_TableUpdateRecord> module,
                                                           QWidget *parent)
    : QDialog(parent), m_module(std::move(module))
{
    // Reads m_module, as the module parameter is already moved from; it must not be null.
    setWindowTitle(Caption(m_module->TableName()));
    lbl_Title = new QLabel(Title(m_module->TableName()), this);
    lbl_Title->setWordWrap(true);
    lbl_Title->setMinimumWidth(360);
    Button1 = new QPushButton(QStringLiteral("加入上传队列"), this);
    btnClose = new QPushButton(QStringLiteral("返回"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Title);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TfrmTableUpDateRecord_Upload::Button1Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Destroys the module, whose destructor waits for a running sweep, so closing may take that long.
TfrmTableUpDateRecord_Upload::~TfrmTableUpDateRecord_Upload() = default;

void TfrmTableUpDateRecord_Upload::ShowTableUpload(std::unique_ptr<TDM_Model_TableUpdateRecord> module, QWidget *parent)
{
    TfrmTableUpDateRecord_Upload form(std::move(module), parent);
    form.exec();
}

void TfrmTableUpDateRecord_Upload::Button1Click()
{
    QString text;
    try {
        // False has two meanings, which FoundCount separates: 3 marks found but not all queued is
        // a failure, 0 found means there was nothing to do.
        if (m_module->UploadMarked())
            text = QStringLiteral("加入上传队列成功！");
        else if (m_module->FoundCount() > 0)
            text = QStringLiteral("加入上传队列失败！");
        else
            text = QStringLiteral("没有数据需要加入上传队列！");
    } catch (const Exception &e) {
        // Shows the module's own message, such as the one for an invalid table name.
        text = e.message();
    }
    MessageService::information(text, QStringLiteral("提示"), this);
}

} // namespace quellix
