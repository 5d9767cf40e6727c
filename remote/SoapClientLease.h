#pragma once

#include "SoapClient.h"

#include <memory>

namespace quellix {

// The client a synchronous or direct call uses: on the module's own thread
// one of its eight shared clients, on any other thread a client of its own,
// so two threads never share a client.
class SoapClientLease
{
public:
    explicit SoapClientLease(SoapClient &shared) : m_client(&shared) {}
    explicit SoapClientLease(std::unique_ptr<SoapClient> own) : m_own(std::move(own)), m_client(m_own.get()) {}
    SoapClientLease(SoapClientLease &&) = default;
    SoapClientLease &operator=(SoapClientLease &&) = default;

    SoapClient &operator*() const { return *m_client; }
    SoapClient *operator->() const { return m_client; }
    SoapClient *get() const { return m_client; }

private:
    std::unique_ptr<SoapClient> m_own;
    SoapClient *m_client;
};

} // namespace quellix
