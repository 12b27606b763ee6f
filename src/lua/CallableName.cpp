/*
 * Keeps a copied name in one heap block, a header with the characters straight after it, shared by
 * reference count. Copying a handle adds a reference, and Drop gives it up through Release, which
 * frees the block with the last one. Static names and empty ones skip the counting.
 */
#include "lua/CallableName.h"

#include <atomic>
#include <cstring>
#include <new>

namespace tilehost::lua {

struct CallableName::Shared {
    std::atomic<std::size_t> references; // copies may be let go of on any thread
    std::size_t size;
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

CallableName::CallableName(std::string_view text)
{
    if (text.empty()) return;
    void* memory = ::operator new(sizeof(Shared) + text.size());
    auto* block = new (memory) Shared{{1}, text.size()};
    // No terminator is copied, so View must take the length from the block: "Update" is stored as
    // 6 bytes with size 6.
    std::memcpy(reinterpret_cast<char*>(block + 1), text.data(), text.size());
    m_bits = reinterpret_cast<std::uintptr_t>(block) | kSharedBit;
}

CallableName::CallableName(const CallableName& other) noexcept : m_bits(other.m_bits)
{
    // Relaxed is enough, since `other` already holds a reference and the count cannot reach zero
    // meanwhile.
    if (Shared* block = SharedBlock()) block->references.fetch_add(1, std::memory_order_relaxed);
}

CallableName& CallableName::operator=(const CallableName& other) noexcept
{
    if (this != &other) {
        CallableName copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CallableName& CallableName::operator=(CallableName&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_bits = other.m_bits;
        other.m_bits = 0;
    }
    return *this;
}

std::string_view CallableName::View() const
{
    if (Shared* block = SharedBlock()) return {block->Text(), block->size};
    return m_bits ? std::string_view(reinterpret_cast<const char*>(m_bits)) : std::string_view();
}

void CallableName::Release() noexcept
{
    Shared* block = SharedBlock();
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder.
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    block->~Shared();
    ::operator delete(block);
}

} // namespace tilehost::lua
