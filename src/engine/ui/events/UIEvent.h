#pragma once
// An event of UI components (a button's click, a toggle's value change): listeners called in
// the order they were added. A listener may carry a key (a script function's identity) so that
// it can be removed again; a listener added or removed while the event runs takes effect from
// its next Invoke. An exception from a listener ends the Invoke and reaches its caller.
#include <functional>
#include <memory>
#include <vector>

namespace tilehost::engine {

struct ListenerKey {
    const void* a = nullptr;
    const void* b = nullptr;
    const void* c = nullptr;
    bool IsEmpty() const { return a == nullptr && b == nullptr && c == nullptr; }
    friend bool operator==(const ListenerKey&, const ListenerKey&) = default;
};

template <class... Args> class UIEvent {
  public:
    using Function = std::function<void(Args...)>;

    void AddListener(Function fn, ListenerKey key = {})
    {
        if (fn) Own().push_back({std::move(fn), key});
    }
    // Removes the first listener with that key; false when there is none.
    bool RemoveListener(const ListenerKey& key)
    {
        auto& list = Own();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (!key.IsEmpty() && it->key == key) {
                list.erase(it);
                return true;
            }
        return false;
    }
    // A callable that knows its identity (a script function): its Key() (with env, function and
    // target) keys it, so that the same function given again removes it.
    template <class F>
    requires requires(const F& f) { f.Key().function; }
    void AddCallback(F fn)
    {
        const ListenerKey key = KeyOf(fn);
        AddListener(Function(std::move(fn)), key);
    }
    template <class F>
    requires requires(const F& f) { f.Key().function; }
    bool RemoveCallback(const F& fn) { return RemoveListener(KeyOf(fn)); }

    void RemoveAllListeners() { m_listeners = std::make_shared<List>(); }
    int GetListenerCount() const { return m_listeners ? static_cast<int>(m_listeners->size()) : 0; }

    void Invoke(Args... args) const
    {
        if (!m_listeners) return;
        const std::shared_ptr<const List> snapshot = m_listeners; // changes made meanwhile copy the list
        m_invoking = snapshot.get();
        struct Done {
            const UIEvent* e;
            ~Done() { e->m_invoking = nullptr; }
        } done{this};
        for (const auto& l : *snapshot)
            l.fn(args...);
    }

  private:
    template <class F> static ListenerKey KeyOf(const F& fn)
    {
        const auto k = fn.Key();
        return {k.env, k.function, k.target};
    }
    struct Entry {
        Function fn;
        ListenerKey key;
    };
    using List = std::vector<Entry>;
    List& Own()
    {
        if (!m_listeners)
            m_listeners = std::make_shared<List>();
        else if (m_listeners.get() == m_invoking || m_listeners.use_count() > 1)
            m_listeners = std::make_shared<List>(*m_listeners);
        return *m_listeners;
    }
    std::shared_ptr<List> m_listeners;
    mutable const List* m_invoking = nullptr;
};

} // namespace tilehost::engine
