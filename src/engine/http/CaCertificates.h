#pragma once
// Certificate authorities trusted besides the system store (read once from a PEM file), added to
// every TLS context the HTTP client's worker makes.
#include <memory>
#include <string>
#include <vector>

typedef struct x509_st X509;

namespace tilehost::engine {

class CaCertificates {
  public:
    // Throws tilehost::Error when the file cannot be read or holds no valid certificate.
    static std::shared_ptr<const CaCertificates> FromFile(const std::string& path);
    ~CaCertificates();
    CaCertificates(const CaCertificates&) = delete;
    CaCertificates& operator=(const CaCertificates&) = delete;

    // Adds the certificates to the trust store of an OpenSSL SSL_CTX. Worker thread.
    void AddTo(void* sslContext) const;

    std::size_t Count() const { return m_certificates.size(); }

  private:
    CaCertificates() = default;
    std::vector<X509*> m_certificates;
};

} // namespace tilehost::engine
