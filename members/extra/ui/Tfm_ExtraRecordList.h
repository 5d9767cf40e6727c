#pragma once

#include "Tfm_ExtraRecordInput.h"

#include "data_access/PickList.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace quellix {

class ExtraRecordPageStore;
class ICommonRemoteCall;
class MemTableModel;
class Tdm_ImageOperate;

// The extra records of one owner in one category, 25 to a page: adds,
// changes and deletes them through the record editor, and opens the
// category manager for a user with that right.
class Tfm_ExtraRecordList : public QDialog
{
    Q_OBJECT
public:
    // What the list and the windows it opens work with.
    struct Context
    {
        ICommonRemoteCall *remote = nullptr;
        std::function<QDateTime()> now;
        PickList types;
        Tdm_ImageOperate *images = nullptr;
        Tfm_ExtraRecordInput::Services input;
    };

    Tfm_ExtraRecordList(Context context, int kind, const QString &captionWord, int ownerId, bool manageRight, bool editRight,
                        QWidget *parent = nullptr);
    ~Tfm_ExtraRecordList() override;

    // Shows the list modally; `cate` goes in as the start category (0 the
    // first) and comes back as the category selected at the end (0 none).
    static void Execute(Context context, int kind, const QString &captionWord, int ownerId, bool manageRight, bool editRight,
                        int &cate, QWidget *parent = nullptr);

    void Init(int startCate);
    ExtraRecordPageStore &Store() { return *m_store; }
    Tfm_ExtraRecordInput *Editor() const { return m_editor.get(); }

    void Btn_AppendRecordClick();
    void Btn_ModifyRecordClick();
    void Btn_DeleteRecordClick();
    void Btn_CateMgrClick();
    void GoToPage(int page);

private:
    void LoadCateSet(int startCate);
    void LoadCate();
    void UpdateControls();
    bool run(const std::function<void()> &work);

    Context m_context;
    int m_kind;
    bool m_manageRight;
    bool m_editRight;
    std::unique_ptr<ExtraRecordPageStore> m_store;
    std::unique_ptr<Tfm_ExtraRecordInput> m_editor;
    MemTableModel *m_model = nullptr;
    bool m_quiet = false;
    QComboBox *m_cateSet = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_btnAppend = nullptr;
    QPushButton *m_btnModify = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QPushButton *m_btnFirst = nullptr;
    QPushButton *m_btnPrior = nullptr;
    QPushButton *m_btnNext = nullptr;
    QPushButton *m_btnLast = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_countLabel = nullptr;
};

} // namespace quellix
