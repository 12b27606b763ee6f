#pragma once
// A test CA and two server certificates signed by it, made with the openssl command in a
// temporary folder: one for 127.0.0.1 and localhost, one for another host only.
#include "engine/assets/TempDir.h"

#include <string>

namespace tilehost::test {

class TestCertificates {
  public:
    TestCertificates();

    std::string CaFile() const { return File("ca.pem"); }
    std::string ServerCert() const { return File("server.pem"); }
    std::string ServerKey() const { return File("server.key"); }
    std::string OtherHostCert() const { return File("other.pem"); }
    std::string OtherHostKey() const { return File("other.key"); }

  private:
    std::string File(const char* name) const { return (m_dir.Path() / name).string(); }
    void Run(const std::string& command) const;

    TempDir m_dir;
};

} // namespace tilehost::test
