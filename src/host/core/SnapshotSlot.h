#pragma once
// Holds one immutable value that writers replace with a compare-and-swap of its pointer; readers
// pin the current value and read it without any lock. A replaced value is freed once no reader
// is inside the slot (a reader count, checked after the replaced values have been taken aside),
// so a pinned value stays valid however often it is replaced meanwhile.
#include <atomic>
#include <optional>
#include <utility>

namespace tilehost::host {

template <class T> class SnapshotSlot {
    struct Node {
        T value;
        Node* nextRetired = nullptr;
    };

  public:
    SnapshotSlot() = default;
    explicit SnapshotSlot(T initial) : m_current(new Node{std::move(initial)}) {}
    SnapshotSlot(const SnapshotSlot&) = delete;
    SnapshotSlot& operator=(const SnapshotSlot&) = delete;
    ~SnapshotSlot()
    {
        delete m_current.load(std::memory_order_relaxed);
        Free(m_retired.load(std::memory_order_relaxed));
    }

    // The current value, valid while the pin lives; null when the slot is empty.
    class Pin {
      public:
        explicit Pin(const SnapshotSlot& slot) : m_slot(slot)
        {
            m_slot.m_readers.fetch_add(1, std::memory_order_seq_cst);
            m_node = m_slot.m_current.load(std::memory_order_seq_cst);
        }
        ~Pin()
        {
            if (m_slot.m_readers.fetch_sub(1, std::memory_order_seq_cst) == 1) m_slot.ReclaimIfRetired();
        }
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

        const T* Get() const { return m_node ? &m_node->value : nullptr; }

      private:
        const SnapshotSlot& m_slot;
        const Node* m_node;
    };

    // Builds the next value from the current one (null when empty) and installs it, retrying
    // when another writer came first; `build` returns nullopt to change nothing. True when a value
    // was installed.
    template <class Build> bool Change(Build&& build)
    {
        bool installed = false;
        {
            Pin pin(*this); // keeps the value we build from alive
            Node* current = m_current.load(std::memory_order_seq_cst);
            for (;;) {
                std::optional<T> next = build(current ? &current->value : nullptr);
                if (!next) break;
                Node* node = new Node{std::move(*next)};
                if (m_current.compare_exchange_weak(current, node, std::memory_order_seq_cst)) {
                    if (current) Retire(current);
                    installed = true;
                    break;
                }
                delete node;
            }
        }
        ReclaimIfRetired();
        return installed;
    }

    // Empties the slot.
    void Clear()
    {
        if (Node* old = m_current.exchange(nullptr, std::memory_order_seq_cst)) Retire(old);
        ReclaimIfRetired();
    }

  private:
    void Retire(Node* node) const
    {
        Node* head = m_retired.load(std::memory_order_relaxed);
        do {
            node->nextRetired = head;
        } while (!m_retired.compare_exchange_weak(head, node, std::memory_order_seq_cst));
    }

    void ReclaimIfRetired() const
    {
        if (m_retired.load(std::memory_order_acquire) != nullptr) Reclaim();
    }

    void Reclaim() const
    {
        Node* chain = m_retired.exchange(nullptr, std::memory_order_seq_cst);
        if (!chain) return;
        // Readers arriving from now on find only the current value, never one of these.
        if (m_readers.load(std::memory_order_seq_cst) == 0) {
            Free(chain);
            return;
        }
        // Still read: put them back for a later reclaim (the last reader out, or the next writer).
        Node* tail = chain;
        while (tail->nextRetired)
            tail = tail->nextRetired;
        Node* head = m_retired.load(std::memory_order_relaxed);
        do {
            tail->nextRetired = head;
        } while (!m_retired.compare_exchange_weak(head, chain, std::memory_order_seq_cst));
    }

    static void Free(Node* chain)
    {
        while (chain) {
            Node* next = chain->nextRetired;
            delete chain;
            chain = next;
        }
    }

    std::atomic<Node*> m_current{nullptr};
    mutable std::atomic<Node*> m_retired{nullptr};
    mutable std::atomic<int> m_readers{0};
};

} // namespace tilehost::host
