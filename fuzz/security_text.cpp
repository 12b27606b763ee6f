// Text from outside that the cipher helpers parse: PEM public keys, Base64 in both alphabets,
// URLs, and decrypted bytes turned into text. The first byte picks the parser. Each one either
// returns or throws tilehost::Error; what it returns must hold up.
#include "engine/core/Error.h"
#include "engine/core/Utf8.h"
#include "host/core/Common.h"
#include "host/security/RSAHelper.h"
#include "host/security/TextDecoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using tilehost::host::Common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 5) {
        case 0:
            tilehost::host::RSAHelper::InitKey(text);
            tilehost::host::RSAHelper::Encrypt("probe");
            break;
        case 1: {
            const tilehost::host::Bytes bytes = Common::URLBase64Decode(text);
            if (Common::URLBase64Decode(Common::URLBase64Encode(bytes)) != bytes) std::abort();
            break;
        }
        case 2: {
            const tilehost::host::Bytes bytes = Common::Base64Decode(text);
            if (Common::Base64Decode(Common::Base64Encode(bytes)) != bytes) std::abort();
            break;
        }
        case 3: {
            const tilehost::host::Uri uri = Common::GetPathAndQueryFromURL(text);
            if (uri.AbsolutePath.empty() || !tilehost::engine::IsValidUtf8(uri.PathAndQuery())) std::abort();
            break;
        }
        default:
            if (!tilehost::engine::IsValidUtf8(tilehost::host::DecodeTextWithBOM(std::string(text)))) std::abort();
            if (!tilehost::engine::IsValidUtf8(tilehost::engine::ToValidUtf8(text))) std::abort();
            break;
        }
    } catch (const tilehost::Error&) {
    }
    return 0;
}
