#pragma once
// The committed asset fixtures (fixtures/make_fixtures.py made them with other tools).
#include "engine/core/Files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tilehost::test {

inline std::vector<std::uint8_t> Fixture(const std::string& file)
{
    return engine::ReadFileBytes(std::string(TILEHOST_SOURCE_DIR) + "/tests/engine/assets/fixtures/" + file);
}

} // namespace tilehost::test
