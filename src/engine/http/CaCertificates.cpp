#include "engine/http/CaCertificates.h"

#include "engine/core/Error.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tilehost::engine {

std::shared_ptr<const CaCertificates> CaCertificates::FromFile(const std::string& path)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "r"), BIO_free);
    if (!bio) {
        ERR_clear_error();
        throw Error("CA file \"" + path + "\" cannot be read");
    }
    std::shared_ptr<CaCertificates> result(new CaCertificates());
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        result->m_certificates.push_back(certificate);
    // The loop ends at the first block that is not a certificate; only the end of the text is fine.
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    const bool atEnd = ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE;
    if ((error != 0 && !atEnd) || result->m_certificates.empty())
        throw Error("CA file \"" + path + "\" holds no valid PEM certificate list");
    return result;
}

CaCertificates::~CaCertificates()
{
    for (X509* certificate : m_certificates)
        X509_free(certificate);
}

void CaCertificates::AddTo(void* sslContext) const
{
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    for (X509* certificate : m_certificates)
        X509_STORE_add_cert(store, certificate); // a certificate already there is no failure
    ERR_clear_error();
}

} // namespace tilehost::engine
