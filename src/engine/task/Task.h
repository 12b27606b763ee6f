#pragma once
// The return type of C++ frame-stepped task bodies:
//
//     Task Blink(Behaviour& self) {
//         for (;;) { co_await WaitForSeconds{0.5}; Toggle(); }
//     }
//     behaviour.StartTask(Blink(behaviour), "blink");
//
// Inside a body `co_await` takes NextFrame{}, WaitForSeconds{s}, EndOfFrame{}, a Wait, another
// Task (started at once on the same owner, awaited to its end), a TaskHandle, and any object or
// pointer with `bool IsDone() const` (polled once per frame; the awaited object must outlive the
// wait, a shared_ptr is kept alive by it). A body does nothing until it is started.
#include "engine/task/Wait.h"

#include <concepts>
#include <coroutine>
#include <exception>
#include <utility>

namespace tilehost::engine {

class TaskScheduler;

template <class T>
concept Pollable = requires(const T& t)
{
    {
        t.IsDone()
        } -> std::convertible_to<bool>;
};
template <class T>
concept PollablePointer = requires(const T& t)
{
    {
        t->IsDone()
        } -> std::convertible_to<bool>;
};

class Task {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Hands the next wait to the scheduler when the body suspends.
    struct WaitAwaiter {
        Wait wait;
        bool await_ready() const { return wait.IsSatisfied(); }
        void await_suspend(Handle h) { h.promise().wait = std::move(wait); }
        void await_resume() const {}
    };

    struct promise_type {
        Wait wait;
        std::exception_ptr error;
        TaskScheduler* scheduler = nullptr; // set when started, for nested tasks
        OwnerId owner = 0;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        WaitAwaiter await_transform(NextFrame) { return {Wait::ForNextFrame()}; }
        WaitAwaiter await_transform(WaitForSeconds w) { return {Wait::ForSeconds(w.seconds)}; }
        WaitAwaiter await_transform(EndOfFrame) { return {Wait::ForEndOfFrame()}; }
        WaitAwaiter await_transform(Wait w) { return {std::move(w)}; }
        WaitAwaiter await_transform(TaskHandle h) { return {Wait::ForTask(std::move(h))}; }
        WaitAwaiter await_transform(Task&& child); // starts the child on the same owner

        template <Pollable T> WaitAwaiter await_transform(const T& pollable)
        {
            return {Wait::Until([p = &pollable] { return p->IsDone(); })};
        }
        template <PollablePointer T>
        requires(!Pollable<T>) WaitAwaiter await_transform(T pointer)
        {
            return {Wait::Until([p = std::move(pointer)] { return p == nullptr || p->IsDone(); })};
        }
    };

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    // Scheduler: takes the coroutine frame over.
    Handle Release() { return std::exchange(m_handle, {}); }

  private:
    explicit Task(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

} // namespace tilehost::engine
