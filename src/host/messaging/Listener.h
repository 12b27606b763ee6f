#pragma once
// A listener value: a chain of callables called in order (usually just one). Events add and
// remove whole chains; a chain is found in an event's list as a contiguous run.
#include "host/messaging/Callable.h"

#include <vector>

namespace tilehost::host {

template <class... Args> class Listener {
  public:
    using CallableType = Callable<Args...>;
    using Signature = void(Args...);

    Listener() = default; // none
    // An empty callable makes no listener.
    Listener(CallableType callable)
    {
        if (!callable.IsEmpty()) m_invocationList.push_back(std::move(callable));
    }
    // An identified function (a script callback) as the one callable.
    template <IdentifiedFunction F>
    requires std::is_constructible_v<CallableType, F> Listener(F function)
        : Listener(CallableType(std::move(function)))
    {
    }

    // `a`'s callables followed by `b`'s.
    static Listener Combine(const Listener& a, const Listener& b)
    {
        Listener out = a;
        out.m_invocationList.insert(out.m_invocationList.end(), b.m_invocationList.begin(),
                                    b.m_invocationList.end());
        return out;
    }

    bool IsNone() const { return m_invocationList.empty(); }
    const std::vector<CallableType>& InvocationList() const { return m_invocationList; }

    void operator()(const Args&... args) const
    {
        for (const auto& callable : m_invocationList)
            callable(args...);
    }

    friend bool operator==(const Listener& a, const Listener& b)
    {
        return a.m_invocationList == b.m_invocationList;
    }

  private:
    std::vector<CallableType> m_invocationList;
};

} // namespace tilehost::host
