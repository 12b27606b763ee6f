#pragma once
// A per-process random AES key and AES-256-ECB (PKCS #7) encryption of text under it. The key is
// a secret: it leaves only through GetKey and never reaches a log or an error message.
#include "host/core/Common.h"
#include "host/security/OpenSsl.h"

#include <string>
#include <string_view>

namespace tilehost::host {

class AESHelper {
  public:
    // 32 digits from 1 to 8; its bytes are the cipher key. Empty until InitCore.
    static inline std::string Key;
    // Emptied by InitCore; ECB has no IV.
    static inline std::string IV;

    // Draws a fresh key from OpenSSL's secure generator and creates the cipher; text encrypted
    // under an earlier key no longer decrypts.
    static void InitCore();
    static std::string GetKey() { return Key; }

    // AES of the text's UTF-8 bytes. Throws tilehost::Error before InitCore.
    static Bytes AESEncrypt(std::string_view plainStr);
    static std::string AESEncryptWithURLBase64(std::string_view plainStr);
    // Throws CryptoError when the data is not whole blocks or its padding does not check out.
    static std::string AESDecrypt(ByteView encryptStr);
    static std::string AESDecryptWithURLBase64(std::string_view encode);

  private:
    // The cipher, set up for one operation under the current Key.
    static EVP_CIPHER_CTX* Prepare(const char* operation, bool encrypt);

    static inline OpenSslPtr<EVP_CIPHER_CTX> aesAlg;
    // The key and direction aesAlg's key schedule was made for (-1: none), so that runs under the
    // same ones restart the cipher without making it again. Key is public and may change anytime.
    static inline std::string installedKey;
    static inline int installedDirection = -1;
};

} // namespace tilehost::host
