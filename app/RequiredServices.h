#pragma once

#include <initializer_list>
#include <utility>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quellix {

// The services one run cannot work without, each named with the module that
// offers it, so a start-up that forgot a wire refuses to start and names
// what is missing instead of a cashier meeting "功能尚未提供" at the button.
class RequiredServices
{
public:
    // `module` is the module's name as the shop's staff know it, `service`
    // the code's name of what it offers.
    void Need(const QString &module, const QString &service, bool present);
    // A module's slots at once: each service's name with whether it is wired.
    void NeedAll(const QString &module, std::initializer_list<std::pair<const char *, bool>> wires)
    {
        for (const auto &[name, present] : wires)
            Need(module, QLatin1String(name), present);
    }
    template <typename Signature>
    void Need(const QString &module, const QString &service, const std::function<Signature> &slot)
    {
        Need(module, service, bool(slot));
    }
    template <typename T>
    void Need(const QString &module, const QString &service, const T *offered)
    {
        Need(module, service, offered != nullptr);
    }
    template <typename T>
    void Need(const QString &module, const QString &service, const std::unique_ptr<T> &offered)
    {
        Need(module, service, bool(offered));
    }
    template <typename T>
    void Need(const QString &module, const QString &service, const std::shared_ptr<T> &offered)
    {
        Need(module, service, bool(offered));
    }

    // "module(service)" of each service found missing, in the order asked.
    const QStringList &Missing() const { return m_missing; }
    // The refusal shown before the program closes; empty when nothing is missing.
    QString RefusalText() const;
    // Raises the refusal when anything is missing.
    void Verify() const;

private:
    QStringList m_missing;
};

} // namespace quellix
