#pragma once
// A callable's name, for messages and listings, in one word: either a name with static storage (a
// callback's literal, kept as is) or any other text, copied once and shared by the copies of the
// callable that hold it.
#include <cstdint>
#include <string>
#include <string_view>

namespace tilehost::lua {

class CallableName {
  public:
    CallableName() = default;
    // Copies `text` (empty: no name).
    explicit CallableName(std::string_view text);
    // `text` must outlive every callable holding it (a literal). Kept as is, unless its address
    // is odd (literals need no alignment): then copied like any text.
    static CallableName Static(const char* text)
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(text);
        if (bits & kSharedBit) return CallableName(std::string_view(text));
        CallableName name;
        name.m_bits = bits;
        return name;
    }
    CallableName(const CallableName& other) noexcept;
    CallableName& operator=(const CallableName& other) noexcept;
    CallableName(CallableName&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    CallableName& operator=(CallableName&& other) noexcept;
    ~CallableName() { Drop(); }

    std::string_view View() const;
    std::string Str() const { return std::string(View()); }
    bool Empty() const { return View().empty(); }

  private:
    struct Shared;                                  // a reference count, the length, then the text
    static constexpr std::uintptr_t kSharedBit = 1; // blocks are aligned, so their low bit is free
    Shared* SharedBlock() const
    {
        return (m_bits & kSharedBit) ? reinterpret_cast<Shared*>(m_bits & ~kSharedBit) : nullptr;
    }
    void Drop() noexcept
    {
        if (m_bits & kSharedBit) Release();
    }
    void Release() noexcept;

    std::uintptr_t m_bits = 0; // 0: no name; a static C string; or a Shared block with kSharedBit
};

} // namespace tilehost::lua
