#pragma once
// One multicast event of a fixed signature, EventAction<> to EventAction<T1, T2, T3, T4>: an
// ordered list of listener callables (duplicates allowed) that Emit calls in order. The list is
// immutable; every change installs a new one with a compare-and-swap, so an Emit always walks a
// whole list, and changes made by listeners during a pass take effect from the next Emit.
#include "host/core/SnapshotSlot.h"
#include "host/messaging/ArgumentCast.h"
#include "host/messaging/EventErrors.h"
#include "host/messaging/IEventAction.h"
#include "host/messaging/Listener.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tilehost::host {

namespace detail {
[[noreturn]] void ThrowListenerType(const std::type_info& got, const std::string& expected);
void LogSkippedListener(const std::string& name);
} // namespace detail

template <class... Args> class EventAction final : public IEventAction {
    static_assert(sizeof...(Args) <= 4, "events take at most four arguments");

  public:
    using ListenerType = Listener<Args...>;
    using CallableType = Callable<Args...>;

    // What a once-registration enters in the list: its OnceHandler calls the listener, then
    // removes the registration.
    class OnceHandlerContext {
      public:
        OnceHandlerContext(ListenerType l, EventAction* o) : listener(std::move(l)), owner(o) {}

        void OnceHandler(const Args&... args)
        {
            listener(args...);
            // No once-registration has this handler as its listener, so the plain removal finds it.
            owner->RemoveListener(ListenerType(Handler([](const Args&...) {})));
        }

        // A callable bound to this context's OnceHandler, running `function`; alive while every
        // callable of the listener is.
        CallableType Handler(typename CallableType::Function function) const
        {
            CallableId id;
            id.kind = &s_onceKind;
            id.target = this;
            const auto& callables = listener.InvocationList();
            std::string name =
                "OnceHandler(" + (callables.empty() ? std::string() : callables.front().Name()) + ")";
            return CallableType(std::move(function), id, std::move(name), "OnceHandlerContext", [this] {
                return std::all_of(listener.InvocationList().begin(), listener.InvocationList().end(),
                                   [](const CallableType& c) { return c.IsAlive(); });
            });
        }

        ListenerType listener;
        EventAction* owner;
    };

    EventAction() = default;
    EventAction(const EventAction&) = delete;
    EventAction& operator=(const EventAction&) = delete;

    void On(const ListenerType& listener)
    {
        if (listener.IsNone()) return;
        Change([&](const List& current) -> std::optional<List> {
            List next = current;
            next.insert(next.end(), listener.InvocationList().begin(), listener.InvocationList().end());
            return next;
        });
    }
    void On(const CallableType& listener) { On(ListenerType(listener)); }

    void Once(const ListenerType& listener)
    {
        if (listener.IsNone()) return;
        auto context = std::make_shared<OnceHandlerContext>(listener, this);
        OnceHandlerContext* raw = context.get();
        On(raw->Handler([context](const Args&... args) { context->OnceHandler(args...); }));
    }
    void Once(const CallableType& listener) { Once(ListenerType(listener)); }

    // Removes a once-registration of `listener` if there is one, else its last occurrence.
    void RemoveListener(const ListenerType& listener)
    {
        if (listener.IsNone()) return;
        if (!RemoveOnceEventHandler(listener)) RemoveRun(listener.InvocationList());
    }
    void RemoveListener(const CallableType& listener) { RemoveListener(ListenerType(listener)); }

    // Calls every listener of the current list with the arguments. A failing listener stops the
    // pass; Emit then throws EventEmitError with the listener's error as its cause.
    void Emit(const Args&... args)
    {
        Pin pin(m_event);
        const List* list = pin.Get();
        if (!list || list->empty()) return;
        for (const auto& entry : *list) {
            if (!entry.IsAlive()) {
                DropDead(entry);
                continue;
            }
            try {
                entry(args...);
            } catch (...) {
                throw EventEmitError(std::current_exception());
            }
        }
    }

    // Number of entries in the list (a once-registration counts one).
    std::size_t Count() const
    {
        Pin pin(m_event);
        return pin.Get() ? pin.Get()->size() : 0;
    }

    // IEventAction
    void Once(const std::any& oListener) override { Once(ToListener(oListener)); }
    void On(const std::any& oListener) override { On(ToListener(oListener)); }
    void RemoveListener(const std::any& oListener) override { RemoveListener(ToListener(oListener)); }

    void RemoveAllListeners() override
    {
        Pin pin(m_event);
        if (const List* list = pin.Get())
            for (const auto& entry : *list)
                RemoveRun({entry});
    }

    void RemoveAllListenersByObj(const void* obj) override
    {
        Pin pin(m_event);
        const List* list = pin.Get();
        // Nothing is bound to none.
        if (!list || obj == nullptr) return;
        for (const auto& entry : *list) {
            if (entry.Target() == obj) {
                RemoveRun({entry});
            } else if (const OnceHandlerContext* context = ContextOf(entry)) {
                for (const auto& callable : context->listener.InvocationList())
                    if (callable.Target() == obj) RemoveRun({entry});
            }
        }
    }

    void Emit(const Arguments& args) override { EmitConverted(args, std::index_sequence_for<Args...>{}); }

    const std::type_info& ArgumentType(std::size_t position) const override
    {
        static const std::type_info* const s_types[] = {&typeid(Args)..., &typeid(void)};
        return position < sizeof...(Args) ? *s_types[position] : typeid(void);
    }

  private:
    using List = std::vector<CallableType>;
    using Pin = typename SnapshotSlot<List>::Pin;

    inline static const char s_onceKind = 0;

    // A listener whose environment is gone can never run again: said once, then dropped (the
    // pass that found it is unaffected). Out of line, off the hot path of Emit.
    [[gnu::noinline, gnu::cold]] void DropDead(const CallableType& entry)
    {
        detail::LogSkippedListener(entry.Name());
        RemoveRun({entry});
    }

    static const OnceHandlerContext* ContextOf(const CallableType& entry)
    {
        return entry.Id().kind == &s_onceKind ? static_cast<const OnceHandlerContext*>(entry.Target())
                                              : nullptr;
    }

    static ListenerType ToListener(const std::any& object)
    {
        if (!object.has_value()) return {};
        if (const auto* l = std::any_cast<ListenerType>(&object)) return *l;
        if (const auto* c = std::any_cast<CallableType>(&object)) return ListenerType(*c);
        detail::ThrowListenerType(object.type(), TypeNameOf<ListenerType>());
    }

    template <std::size_t... I> void EmitConverted(const Arguments& args, std::index_sequence<I...>)
    {
        (void)args; // unused by EventAction<>
        // All conversions first: a wrong argument fails before any listener runs.
        std::tuple<Args...> converted{
            (I < args.size() ? ArgumentCast<Args>::From(args[I], static_cast<int>(I) + 1) : Args{})...};
        Emit(std::get<I>(converted)...);
    }

    // Builds the next list from the current one and installs it; `build` returns nothing when
    // there is nothing to change.
    template <class Build> void Change(Build&& build)
    {
        static const List s_empty;
        m_event.Change([&](const List* current) { return build(current ? *current : s_empty); });
    }

    // Removes the last place where `run` occurs as a contiguous run.
    void RemoveRun(const std::vector<CallableType>& run)
    {
        if (run.empty()) return;
        Change([&](const List& current) -> std::optional<List> {
            if (current.size() < run.size()) return std::nullopt;
            for (std::size_t start = current.size() - run.size() + 1; start-- > 0;) {
                if (std::equal(run.begin(), run.end(),
                               current.begin() + static_cast<std::ptrdiff_t>(start))) {
                    List next = current;
                    auto first = next.begin() + static_cast<std::ptrdiff_t>(start);
                    next.erase(first, first + static_cast<std::ptrdiff_t>(run.size()));
                    return next;
                }
            }
            return std::nullopt;
        });
    }

    bool RemoveOnceEventHandler(const ListenerType& listener)
    {
        Pin pin(m_event);
        const List* list = pin.Get();
        if (!list) return false;
        for (const auto& entry : *list) {
            const OnceHandlerContext* context = ContextOf(entry);
            if (context && context->listener == listener) {
                RemoveRun({entry});
                return true;
            }
        }
        return false;
    }

    SnapshotSlot<List> m_event;
};

} // namespace tilehost::host
