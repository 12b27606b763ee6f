/*
 * Host classes whose behaviour is simple enough to predict exactly, so a wrong result points at
 * the binding. A counter shows when objects and stack frames are destroyed, and a listener list
 * exercises equality and calls of Lua functions held by the host.
 */
#pragma once
// Small host classes for the binding tests.
#include "lua/Callable.h"
#include "lua/Registry.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tilehost::lua::test {

// Counts live instances, so that tests can prove destructors ran.
struct Tracked {
    static inline int live = 0;
    Tracked() { ++live; }
    // Copies count too, because the destructor takes one off for every instance.
    Tracked(const Tracked&) { ++live; }
    ~Tracked() { --live; }
};

// The gap in the values lets a test tell the number 7 from a position in the list.
enum class Mode { Quiet = 0, Loud = 7 };

class Widget {
  public:
    explicit Widget(std::string name) : m_name(std::move(name)) {}
    virtual ~Widget() = default;

    int Add(int a, int b) const { return a + b; }
    std::string Describe(int n) const { return "int:" + std::to_string(n); }
    std::string Describe(const std::string& s) const { return "string:" + s; }
    std::string Describe(int n, const std::string& s) const { return "pair:" + std::to_string(n) + s; }
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    void Fail(const std::string& why)
    {
        // Destroyed while the exception unwinds, so the counter shows that the frame was cleaned
        // up.
        Tracked local;
        throw std::runtime_error("widget failed: " + why);
    }
    // Returns the same object by reference, so a script can check that it gets back the value it
    // already has.
    Widget& Self() { return *this; }
    static std::shared_ptr<Widget> Make(std::string name)
    {
        return std::make_shared<Widget>(std::move(name));
    }

    int m_size = 0;
    Mode m_mode = Mode::Quiet;
    // Ties the life of a widget to the live counter.
    Tracked m_tracked;
    static inline int s_made = 0;

  private:
    std::string m_name;
};

class FancyWidget : public Widget {
  public:
    using Widget::Widget;
    std::string Shine() const { return GetName() + "*"; }
};

// A listener list as host subsystems keep them: removal by callable equality.
class Listeners {
  public:
    // Adding a callable that is already in the list changes nothing.
    void Add(Callable<void(int)> f)
    {
        for (auto& g : m_list)
            if (g == f) return;
        m_list.push_back(std::move(f));
    }
    // Drops the matching entry and stops at once, since erasing makes the iterator invalid; an
    // unknown callable is ignored.
    void Remove(const Callable<void(int)>& f)
    {
        for (auto it = m_list.begin(); it != m_list.end(); ++it)
            if (*it == f) {
                m_list.erase(it);
                return;
            }
    }
    void Fire(int v)
    {
        Tracked local; // proves the frame unwinds when a listener raises
        // Listeners may add or remove entries while they run, so the loop walks a copy; such
        // changes count from the next `Fire`.
        auto copy = m_list;
        for (auto& f : copy)
            f(v);
    }
    size_t Count() const { return m_list.size(); }
    std::vector<Callable<void(int)>> m_list;
    std::function<double(double, double)> m_combine;
};

void BindWidgets(Registry& r);

} // namespace tilehost::lua::test
