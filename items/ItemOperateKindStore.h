#pragma once

#include "items/ItemDefaults.h"

#include <QList>
#include <QString>

#include <optional>

namespace quellix {

class DbConnection;
class PickList;
class Tdm_DAO;

// Operation kinds (Item_OperateKind), their operations (Item_OperateDetails)
// and the default kind of item categories and items, as the operation-kind
// editor keeps them. Every refusal raises the editor's own text; a
// read-only caller is refused every write but none of the reads.
class ItemOperateKindStore
{
public:
    struct Operation
    {
        int id = 0; // 0 for a new one
        int kindId = 0;
        QString code;
        QString name;
        std::optional<double> rate; // percent, 0..100
        bool beforeCostGain = false;
        int workRole = 0; // 0 none
    };

    ItemOperateKindStore(DbConnection &db, Tdm_DAO &dao);

    QString NextKindCode();
    // The kinds as "code.name", by code, with their ids.
    void Kinds(PickList &list);
    // Answers the new kind's id.
    int AppendKind(const QString &name, bool readOnly);
    // The kind, its operations and every default naming it.
    void DeleteKind(int kindId, bool readOnly);

    QList<Operation> Operations(int kindId);
    QString NextOperationCode(int kindId);
    // Checks and stores the operation (a new one when its id is 0); answers its id.
    int SaveOperation(Operation &op, bool readOnly);
    void DeleteOperation(int operationId, bool readOnly);
    // The refusals of a read-only caller before an operation is started or changed.
    static void CheckMayAppendOperation(bool readOnly);
    static void CheckMayModifyOperation(bool readOnly);

    // Empties the defaults of every category and item (the kinds stay).
    void InitialiseDefaults(bool readOnly);

    ItemDefaults &Defaults() { return m_defaults; }

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
    ItemDefaults m_defaults;
};

} // namespace quellix
