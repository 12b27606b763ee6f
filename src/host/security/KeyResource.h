#pragma once
// Where the key texts of the cipher helpers come from: the text of the text component of an
// object template among the packaged resources. The host installs the loader that reads them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tilehost::host {

class KeyResource {
  public:
    // Gives the text of the resource at a path, or nothing when the resource is missing or
    // carries no text component.
    using TextLoader = std::function<std::optional<std::string>(const std::string& path)>;

    static void SetTextLoader(TextLoader loader);
    // Throws tilehost::Error, naming `caller`, when there is no loader or no text.
    static std::string LoadText(const std::string& path, std::string_view caller);

  private:
    static inline TextLoader s_loader;
};

} // namespace tilehost::host
