/*
 * Fills the card frame interface with a plain label and neutral answers. Loading, checking and
 * saving throw NotYetProvided, while the setters ignore their values, so a host can configure the
 * frame before LoadCard ends the attempt.
 */
#pragma once

#include "IMemberCardFrame.h"

#include "core/data/MemTable.h"
#include "core/tools/Exceptions.h"

#include <QLabel>

#include <memory>

namespace quellix {

// Stands in for the card-issue frame of the cards until it is built: loading
// a card answers "功能尚未提供", so the member card dialog says so and closes.
class MemberCardFramePending : public IMemberCardFrame
{
public:
    // The parent widget owns the label through Qt; this object only keeps a pointer and does not
    // delete it.
    explicit MemberCardFramePending(QWidget *parent) : m_label(new QLabel(parent)) {}

    static std::unique_ptr<IMemberCardFrame> Make(QWidget *parent)
    {
        return std::make_unique<MemberCardFramePending>(parent);
    }

    QWidget *Widget() override { return m_label; }
    void LoadCard(int, int, bool, bool, int) override { throw NotYetProvided(); }
    bool ValidateInput() override { throw NotYetProvided(); }
    int SaveCard(QString &) override { throw NotYetProvided(); }
    void SetReadOnly(bool) override {}
    void SetOnMakeCardNO(std::function<QString()>) override {}
    int CardID() const override { return 0; }
    QString CardNO() const override { return {}; }
    void SetCardNO(const QString &) override {}
    int MemberID() const override { return 0; }
    void SetMemberID(int) override {}
    void SetMemberName(const QString &) override {}
    QString PSWSafe() const override { return {}; }
    void SetPSWSafe(const QString &) override {}
    void SetCanInputFirstMoney(bool) override {}
    void SetDefGainType(int) override {}
    // Together with the unshared answer and the empty shop name below, this describes a card of
    // the own shop.
    bool IsLocalShopCard() const override { return true; }
    bool IsSharedCard() const override { return false; }
    QString CardShopName() const override { return {}; }
    // The interface returns a reference, so a real table is needed; it is never filled here and
    // lives as long as the frame.
    MemTable &CardRecord() override { return m_record; }

private:
    QLabel *m_label;
    MemTable m_record;
};

} // namespace quellix
