#pragma once
// Holds one immutable value that writers replace with a compare-and-swap of its pointer; readers
// pin the current value and read it without any lock. A replaced value is freed once no reader
// is inside the slot (a reader count, checked after the replaced values have been taken aside),
// so a pinned value stays valid however often it is replaced meanwhile.
//
// The main thread reads listener lists on every emit, so once it has claimed its place
// (`SnapshotThreads::ClaimMainThread`) its pins cost no locked operation: it does not join the
// reader count, and in return replaced values are freed only by the main thread, outside its own
// pins of that slot. Other threads keep counting themselves in. Until a thread claims the place,
// every thread counts itself in and any thread frees.
#include <atomic>
#include <optional>
#include <utility>

namespace tilehost::host {

struct SnapshotThreads {
    // Makes the calling thread the main thread, if none is yet; call it before any slot is read
    // from two threads.
    static void ClaimMainThread()
    {
        bool expected = false;
        if (s_claimed.compare_exchange_strong(expected, true)) t_main = true;
    }
    static bool OnMainThread() { return t_main; }
    static bool Claimed() { return s_claimed.load(std::memory_order_acquire); }

  private:
    static inline std::atomic<bool> s_claimed{false};
    static inline thread_local bool t_main = false;
};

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
        explicit Pin(const SnapshotSlot& slot) : m_slot(slot), m_main(SnapshotThreads::OnMainThread())
        {
            if (m_main) {
                ++m_slot.m_mainPins;
                m_node = m_slot.m_current.load(std::memory_order_acquire);
                return;
            }
            m_slot.m_readers.fetch_add(1, std::memory_order_seq_cst);
            m_node = m_slot.m_current.load(std::memory_order_seq_cst);
        }
        ~Pin()
        {
            if (m_main) {
                if (--m_slot.m_mainPins == 0) m_slot.ReclaimIfRetired();
            } else if (m_slot.m_readers.fetch_sub(1, std::memory_order_seq_cst) == 1) {
                m_slot.ReclaimIfRetired();
            }
        }
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

        const T* Get() const { return m_node ? &m_node->value : nullptr; }

      private:
        const SnapshotSlot& m_slot;
        const Node* m_node;
        bool m_main;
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
        // Once the main thread reads without counting itself in, only it knows when it is out.
        if (SnapshotThreads::Claimed() && !(SnapshotThreads::OnMainThread() && m_mainPins == 0)) return;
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
    mutable std::atomic<int> m_readers{0}; // pins of threads other than the main thread
    mutable int m_mainPins = 0;            // pins of the main thread; only it touches this
};

} // namespace tilehost::host
