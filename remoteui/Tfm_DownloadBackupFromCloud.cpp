/*
 * Lists the backups the cloud service holds and saves the chosen one to a local file. A one-shot
 * timer calls GetData once the event loop runs; the XML answer fills dmd_FileInfoSet, and fillGrid
 * copies that table into the grid's model row for row. Since grid row and table row share an
 * index, selecting a row moves the table's cursor, and DownloadClicked reads the upload id, file
 * name and download flag at that cursor. Sorting or filtering one side alone would break this
 * link.
 */
#include "Tfm_DownloadBackupFromCloud.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_OnlineBuy.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {
namespace {


} // namespace

Tfm_DownloadBackupFromCloud::Tfm_DownloadBackupFromCloud(CloudBackupServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("从‘云端’下载备份的文件"));
    // The names must match the ones fillGrid and DownloadClicked look up. intUploadID and
    // intCanDownload have no grid column but decide what a download fetches and whether it may.
    dmd_FileInfoSet.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
    dmd_FileInfoSet.addField(QStringLiteral("vhrSourFileName"), FieldType::String, 50);
    dmd_FileInfoSet.addField(QStringLiteral("intFileSize"), FieldType::LargeInt);
    dmd_FileInfoSet.addField(QStringLiteral("vhrStatus"), FieldType::String, 50);
    dmd_FileInfoSet.addField(QStringLiteral("intNo"), FieldType::Integer);
    dmd_FileInfoSet.addField(QStringLiteral("intUploadID"), FieldType::LargeInt);
    dmd_FileInfoSet.addField(QStringLiteral("intCanDownload"), FieldType::Integer);
    dmd_FileInfoSet.open();

    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("上传时间"), QStringLiteral("上传文件名"),
                                        QStringLiteral("文件尺寸(字节)"), QStringLiteral("上传状态")});
    DBGridEh_FileInfoSet = new QTableView(this);
    DBGridEh_FileInfoSet->setModel(m_model);
    DBGridEh_FileInfoSet->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_FileInfoSet->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh_FileInfoSet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_FileInfoSet->verticalHeader()->hide();
    DBGridEh_FileInfoSet->horizontalHeader()->setStretchLastSection(true);
    Label_LastUploadTime = new QLabel(this);
    Btn_DownloadFile = new QPushButton(QStringLiteral("从‘云端’下载当前文件到本地"), this);
    Btn_DownloadFile->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label_LastUploadTime, 1);
    bottom->addWidget(Btn_DownloadFile);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh_FileInfoSet, 1);
    layout->addLayout(bottom);
    resize(720, 420);

    // Keeps the table's cursor on the selected record. An invalid index, as when the rows are
    // cleared, leaves the cursor where it is.
    connect(DBGridEh_FileInfoSet->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    dmd_FileInfoSet.moveTo(current.row());
            });
    connect(Btn_DownloadFile, &QPushButton::clicked, this, [this] {
        // DownloadClicked reports a refusal by throwing; it is caught here because an exception
        // must not leave a Qt slot.
        try {
            DownloadClicked();
        } catch (const Exception &e) {
            MessageService::information(e.message(), MessageService::hintCaption(), this);
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ChooseTarget = [](QWidget *parent, const QString &title, const QString &folder, const QString &name,
                      const QString &filter) -> std::optional<QString> {
        // Folder D:/bk and name a.mdbbkz propose D:/bk/a.mdbbkz. getSaveFileName returns an empty
        // string on cancel, which becomes nullopt.
        const QString chosen = QFileDialog::getSaveFileName(parent, title, folder + QLatin1Char('/') + name, filter);
        return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    };
    // The service call returns its answer directly and so holds up this thread; the delay lets the
    // dialog be built and opened first.
    Timer_GetData.setInterval(100);
    Timer_GetData.setSingleShot(true);
    connect(&Timer_GetData, &QTimer::timeout, this, [this] { GetData(); });
    Timer_GetData.start();
}

void Tfm_DownloadBackupFromCloud::ShowDownloadBackup(const CloudBackupServices &services, QWidget *parent)
{
    Tfm_DownloadBackupFromCloud form(services, parent);
    form.exec();
}

// May be called again to refresh: table and grid are both emptied before they are filled. A
// refused answer closes the dialog, while an exception shows its text and leaves it open.
void Tfm_DownloadBackupFromCloud::GetData()
{
    try {
        const QDomDocument doc = m_services.onlineBuy->GetUploadedFileInfoSet();
        QString cause;
        if (!Tvx_XMLTools::CheckResult(doc, cause)) {
            MessageService::information(cause, MessageService::hintCaption(), this);
            reject();
            return;
        }
        dmd_FileInfoSet.emptyTable();
        const QDomElement set = doc.documentElement().firstChildElement(QStringLiteral("RecordSet"));
        // An answer without a RecordSet element leaves the table empty, and fillGrid then disables
        // the download button.
        if (!set.isNull())
            Tvx_XMLTools::LoadDataSetFromXmlEx(set, dmd_FileInfoSet, {}, QString(), true);
        dmd_FileInfoSet.first();
        fillGrid();
        // The last upload time comes from a run parameter, not from the answer, so it shows even
        // when the list is empty.
        const QString last = m_services.context->GetRunParam(QStringLiteral("BKUploadToCloudLastTime"), QString()).trimmed();
        Label_LastUploadTime->setText(last.isEmpty() ? QStringLiteral("末次上传备份时间：无") : QStringLiteral("末次上传备份时间：") + last);
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

void Tfm_DownloadBackupFromCloud::fillGrid()
{
    m_model->removeRows(0, m_model->rowCount());
    const QLocale locale(QLocale::English);
    for (int r = 0; r < dmd_FileInfoSet.rowCount(); ++r) {
        auto text = [&](const char *field) {
            return dmd_FileInfoSet.valueAt(r, dmd_FileInfoSet.fieldIndex(QLatin1String(field)));
        };
        // The number shown is the row's position, r + 1, and not the intNo field. The fixed
        // English locale groups digits the same on any system: 1234567 reads 1,234,567.
        QList<QStandardItem *> row{new QStandardItem(QString::number(r + 1)),
                                   new QStandardItem(text("dtmTime").toDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"))),
                                   new QStandardItem(text("vhrSourFileName").toString()),
                                   new QStandardItem(locale.toString(text("intFileSize").toLongLong())),
                                   new QStandardItem(text("vhrStatus").toString())};
        row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(row);
    }
    DBGridEh_FileInfoSet->resizeColumnsToContents();
    // Selecting the first row runs the row handler, so the table's cursor and the highlighted row
    // agree from the start.
    if (m_model->rowCount() > 0)
        DBGridEh_FileInfoSet->setCurrentIndex(m_model->index(0, 0));
    Btn_DownloadFile->setEnabled(m_model->rowCount() > 0);
}

void Tfm_DownloadBackupFromCloud::DownloadClicked()
{
    if (dmd_FileInfoSet.isEmpty())
        return;
    // Checked before the file dialog, so the user is not asked to place a file that will not be
    // fetched.
    if (dmd_FileInfoSet.asInteger(QStringLiteral("intCanDownload")) == 0)
        throw Exception(QStringLiteral("本次上传没有正常完成，不能用于下载"));
    const QString name = dmd_FileInfoSet.asString(QStringLiteral("vhrSourFileName"));
    const std::optional<QString> target =
        ChooseTarget(this, QStringLiteral("选择从‘云端’下载的文件保存的位置"), m_services.homeFolder, name,
                     QStringLiteral("数据备份压缩格式文件 (*.mdbbkz)"));
    if (!target || target->isEmpty())
        return;
    // If this throws, neither the success message nor the log entry follows.
    m_services.onlineBuy->DownloadFileFromCloud(dmd_FileInfoSet.asLargeInt(QStringLiteral("intUploadID")), *target);
    MessageService::information(QStringLiteral("从‘云端’下载指定文件完成"), MessageService::hintCaption(), this);
    m_services.context->Log(Format(QStringLiteral("从云端下载备份文件完成，被下载文件：%s"), {name}), 2);
}

} // namespace quellix
