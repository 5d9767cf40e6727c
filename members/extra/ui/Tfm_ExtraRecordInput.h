#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;

namespace quellix {

class IExtraRecordHost;
class IRunContext;
class MemTable;
class Tdm_ImageOperate;

// The input window of one extra record, laid out once per category from its
// fields and opened for each record added or changed. Pictures replaced or
// abandoned during an edit are deleted from the image store when it closes.
class Tfm_ExtraRecordInput : public QDialog
{
    Q_OBJECT
public:
    struct Services
    {
        // The camera chosen last, and the system log (level 1) the picture
        // fetch failures go to only.
        IRunContext *run = nullptr;
        // The choices of a run-time list.
        IExtraRecordHost *host = nullptr;
    };
    // What one picture field keeps.
    struct TImageFieldInfo
    {
        QString valueField;
        int width = 0;
        int height = 0;
        QLabel *image = nullptr;
    };

    Tfm_ExtraRecordInput(Tdm_ImageOperate *images, Services services, QWidget *parent = nullptr);
    ~Tfm_ExtraRecordInput() override;

    // The dialogs the window opens; tests put their own answers here.
    std::function<QString(QWidget *parent)> ChooseFile;
    std::function<QImage(int &cameraIndex, QWidget *parent)> CaptureImage;

    void Init(MemTable &table, int areaWidth, int areaHeight, int columns);
    void BuildEditors(int fieldId, int fieldType, int imageHeight, int imageWidth, const QString &items, const QString &unit,
                      const QString &valueField, const QString &fieldName);
    // Shows the table's current record modally; true when it was saved.
    bool ShowRecord(bool editRight);

    QScrollArea *ScrollBox() const { return m_scroll; }
    QWidget *FirstEditor() const { return m_firstEditor; }
    const QList<TImageFieldInfo> &ImageFields() const { return m_images; }
    // The picture buttons of field `index`: "文件", "捕捉", "清除".
    void LoadPictureFile(int index);
    void CapturePicture(int index);
    void ClearPicture(int index);
    void Btn_SaveClick();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Bound
    {
        QString valueField;
        int type = 0;
        QWidget *editor = nullptr;
    };
    void UpdateSaveButton();
    void putValue(const QString &valueField, const QVariant &value);
    void fillEditors();
    void showPicture(int index, const QString &name, bool showEmptyOnFailure);
    bool editing() const;

    Tdm_ImageOperate *m_imageStore;
    Services m_services;
    MemTable *m_table = nullptr;
    QLineEdit *m_createTime = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_bottom = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QWidget *m_firstEditor = nullptr;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    int m_columns = 1;
    int m_rowTop = 10;
    int m_colsUsed = 0;
    int m_rowHeight = 0;
    int m_rowCount = 0;
    QList<Bound> m_bound;
    QList<QListWidget *> m_checkLists;
    QList<TImageFieldInfo> m_images;
    QStringList m_deleteCandidates;
    QStringList m_openedNames;
    bool m_editRight = false;
    bool m_saved = false;
    bool m_cancelled = false;
    bool m_storeRefused = false;
    bool m_filling = false;
};

} // namespace quellix
