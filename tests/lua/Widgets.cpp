/*
 * Registers the demo classes with a registry, which makes them reachable from scripts under
 * `Host.Demo`. Between them the entries use the main binding forms: overloads, lambdas as methods,
 * properties, fields, statics and a base class.
 */
#include "Widgets.h"

namespace tilehost::lua::test {

void BindWidgets(Registry& r)
{
    r.Enum<Mode>("Demo.Mode", {{"Quiet", Mode::Quiet}, {"Loud", Mode::Loud}});
    // The three `Describe` overloads share one script name, and the casts pick which member
    // function is meant. `upper` is given a getter only.
    r.Class<Widget>("Demo.Widget")
        .Constructor<std::string>()
        .Method("Add", &Widget::Add)
        .Method("Describe", static_cast<std::string (Widget::*)(int) const>(&Widget::Describe))
        .Method("Describe", static_cast<std::string (Widget::*)(const std::string&) const>(&Widget::Describe))
        .Method("Describe",
                static_cast<std::string (Widget::*)(int, const std::string&) const>(&Widget::Describe))
        .Method("Fail", &Widget::Fail)
        .Method("Self", &Widget::Self)
        .Method("Twice", [](const Widget& w, int n) { return w.Add(n, n); })
        .Static("Make", &Widget::Make)
        .Property("name", &Widget::GetName, &Widget::SetName)
        .Property("upper", [](const Widget& w) { return w.GetName() + "!"; })
        .Field("m_size", &Widget::m_size)
        .Field("m_mode", &Widget::m_mode)
        .StaticField("s_made", &Widget::s_made);
    // `FancyWidget` lists only what it adds; `Base` ties it to the `Widget` entry above.
    r.Class<FancyWidget>("Demo.FancyWidget")
        .Base<Widget>()
        .Constructor<std::string>()
        .Method("Shine", &FancyWidget::Shine);
    r.Class<Listeners>("Demo.Listeners")
        .Constructor<>()
        .Method("Add", &Listeners::Add)
        .Method("Remove", &Listeners::Remove)
        .Method("Fire", &Listeners::Fire)
        .Method("Count", &Listeners::Count)
        .Field("m_combine", &Listeners::m_combine);
}

} // namespace tilehost::lua::test
