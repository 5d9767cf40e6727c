#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace quellix {

class DbConnection;
class TDM_BaseData;
class TDM_Material;
class TDM_Model_BasicData_SystemProfile;

// The stock bill as the bill form edits it: one bill of one type with its
// lines, the rules that keep quantity, price and money consistent, the
// checks before saving, and saving, deleting, auditing, voiding and moving
// between the bills of the type. The form only shows it and forwards what
// the user typed; every refusal is an exception with the system's text.
class MaterialBillDocument
{
public:
    struct Line
    {
        int productId = 0;   // -1 a code that found no product
        QString code, name, type, spec, model, unitName;
        int unit = 0;
        QVariant accountAmt;   // book quantity (stock taking)
        QVariant trueAmt;      // counted quantity (stock taking)
        QVariant amount;
        QVariant price;
        QVariant total;
        double rate = 1;       // base units per line unit
        bool isEmpty() const { return productId == 0 && code.isEmpty() && name.isEmpty(); }
    };

    MaterialBillDocument(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, TDM_Material &material,
                         TDM_BaseData &baseData, int billType);
    // On the stock module's connection and settings rows.
    MaterialBillDocument(TDM_Material &material, TDM_BaseData &baseData, int billType);

    int BillType() const { return m_type; }
    // Types 8 and 9 are made by the transfers: browse, find, audit, void only.
    bool Editable() const { return m_type != 8 && m_type != 9; }
    // The caption ("采购入库") and the title panel of the type; false for a
    // type without its row.
    bool TypeTexts(QString &caption, QString &title);

    // ---- the current bill ------------------------------------------------------
    QVariantMap head;    // the Material_Bill columns by name
    QList<Line> lines;
    int BillId() const { return head.value(QStringLiteral("intID")).toInt(); }
    bool IsNew() const { return BillId() <= 0; }
    bool IsAudited() const { return head.value(QStringLiteral("intIsAudit")).toInt() != 0; }
    bool IsVoided() const { return head.value(QStringLiteral("intBackOut")).toInt() != 0; }

    void NewBill();
    bool Load(int billId);
    void Clear();

    // Ids of the type's bills around the current one; before the first comes
    // the last and after the last the first. 0 when the type has none.
    int FirstId();
    int LastId();
    int PriorId(int billId);
    int NextId(int billId);
    int IdOfCode(const QString &code);

    // ---- lines ----------------------------------------------------------------------
    // Fills the line from the product; raises "该产品禁止外卖" on a sale bill.
    void FillLine(Line &line, int productId);
    // Bar code, code, short code or name; 0 when none.
    int FindProduct(const QString &text);
    void SetAmount(Line &line, const QVariant &amount);
    void SetPrice(Line &line, const QVariant &price);
    void SetTotal(Line &line, const QVariant &total);
    void SetTrueAmt(Line &line, const QVariant &counted);
    static void PriceFromTotal(Line &line);
    static void TotalFromPrice(Line &line);
    // "不能修改 " / "不能删除 " + why, or empty when lines may change.
    QString LineChangeRefusal(bool deleting) const;

    // ---- commands ---------------------------------------------------------------------
    // The checks before saving; raises the first refusal.
    void ValidateBill();
    // Header and lines in one transaction; the bill is read back.
    void SaveBill();
    // "不能删除 " + why for an audited or voided bill.
    void DeleteBill();
    bool AuditBill();
    // Raises "单据已作废！" or "作废失败,只能作废当天的单据.".
    void CheckVoid();
    bool VoidBill();

    // The print format setting of the type (-1 when it has none) and the
    // template of a format; empty when the type prints nothing.
    int FormatSetting() const;
    int PrintFormat() const;
    void SetPrintFormat(int format);
    QString TemplateName() const;
    // The template a bill of `type` prints on in print format `format`.
    static QString TemplateNameOf(int type, int format);

private:
    QDateTime now() const;
    int userId() const;
    QString userName() const;
    bool findAccountPeriod(int year, int month);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    TDM_Material &m_material;
    TDM_BaseData &m_baseData;
    int m_type;
};

} // namespace quellix
