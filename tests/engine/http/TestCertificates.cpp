/*
 * Makes the certificates by running openssl through the shell: first the CA, then for each server
 * a key, a signing request and the signed certificate. Each command runs inside the object's
 * temporary folder, so plain file names are enough.
 */
#include "engine/http/TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tilehost::test {

TestCertificates::TestCertificates()
{
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    Run("openssl req -x509" + key +
        " -keyout ca.key -out ca.pem -days 2 -subj /CN=tilehost-test-ca"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
    auto issue = [&](const std::string& name, const std::string& altNames) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it.
        std::ofstream(m_dir.Path() / (name + ".ext")) << "subjectAltName=" << altNames << "\n"
                                                      << "extendedKeyUsage=serverAuth\n";
        Run("openssl req" + key + " -keyout " + name + ".key -out " + name + ".csr -subj /CN=" + name);
        Run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " +
            name + ".pem -extfile " + name + ".ext");
    };
    issue("server", "IP:127.0.0.1,DNS:localhost");
    // Signed by the same CA, so only the host name check can turn it down.
    issue("other", "DNS:other.invalid");
}

void TestCertificates::Run(const std::string& command) const
{
    const std::string line = "cd '" + m_dir.Path().string() + "' && " + command + " >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

} // namespace tilehost::test
