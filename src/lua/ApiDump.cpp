/*
 * Turns the registered API documentation into text in two forms: DescribeApi gives a readable
 * listing, and LuaLsAnnotations gives Lua stubs with annotations for the language server. Both
 * walk classes, enums and functions in name order and share the helpers that build parameter
 * lists, property types and results. Types are produced by calling the functions stored in the
 * docs, so the text follows the bound C++ signatures, while names and summaries come from what the
 * bindings documented.
 */
#include "lua/ApiDump.h"

#include "lua/ParamDocs.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

namespace tilehost::lua {

namespace {
using Kind = MemberDoc::Kind;

// Parameter i's type, a callback's arguments named where they are documented.
std::string ParamType(const Overload& o, size_t i)
{
    if (i < o.callbackArgNames.size() && !o.callbackArgNames[i].empty())
        return NameCallbackArgs(o.params[i](), o.callbackArgNames[i]);
    return o.params[i]();
}

// Parameter i's name and type for the language server: its documented name ("a1" when it has
// none) and "string"; a variable argument list ("any...") is "..." of "any".
std::pair<std::string, std::string> LuaLsParam(const Overload& o, size_t i)
{
    std::string type = ParamType(o, i);
    constexpr std::string_view rest = "...";
    // "any..." gives the name "..." and the type "any", so the stub gets a real Lua vararg. The
    // strict comparison keeps a type that is just "..." from ending up with an empty type name.
    if (type.size() > rest.size() && type.ends_with(rest))
        return {"...", type.substr(0, type.size() - rest.size())};
    if (i < o.paramNames.size() && !o.paramNames[i].empty()) return {o.paramNames[i], type};
    return {"a" + std::to_string(i + 1), type};
}

// "name: type, ..." for the language server; for the listing "name: type" where the name is
// documented, the type alone otherwise.
std::string Params(const Overload& o, bool named)
{
    std::string text;
    for (size_t i = 0; i < o.params.size(); ++i) {
        if (i) text += ", ";
        // In the listing, a parameter past the end of paramNames shows its type alone, so "(x:
        // number, string)" is a possible result. The language server form needs a name for each
        // one and gets "a2" there.
        if (named || i < o.paramNames.size()) {
            auto [name, type] = LuaLsParam(o, i);
            text += name + ": " + type;
        } else {
            text += ParamType(o, i);
        }
    }
    return text;
}

// A property's type, a callback's arguments named where they are documented.
std::string PropertyType(const MemberDoc& m)
{
    if (!m.type) return "any";
    if (!m.callbackArgNames.empty()) return NameCallbackArgs(m.type(), m.callbackArgNames);
    return m.type();
}

std::string Summary(const std::string& summary)
{
    return summary.empty() ? "" : "  -- " + summary;
}

// "--- summary" lines above a declaration, and the meaning of each further overload (the
// language server shows overloads without their own descriptions).
void WriteDescription(std::ostream& out, const std::vector<std::unique_ptr<Overload>>& list)
{
    if (list.empty()) return;
    if (!list.front()->summary.empty()) out << "--- " << list.front()->summary << "\n";
    for (size_t k = 1; k < list.size(); ++k)
        if (!list[k]->summary.empty())
            out << "---\n--- (" << Params(*list[k], true) << "): " << list[k]->summary << "\n";
}

// "---@param" lines, then "function <head>(a1, a2) end".
void WriteFunction(std::ostream& out, const Overload& o, const std::string& head,
                   const std::vector<std::string>& overloads)
{
    // When further overloads are passed in, WriteDescription has already written this summary
    // above the declaration, so writing it here would show it twice.
    if (!o.summary.empty() && overloads.empty()) out << "--- " << o.summary << "\n";
    for (size_t i = 0; i < o.params.size(); ++i) {
        auto [name, type] = LuaLsParam(o, i);
        out << "---@param " << name << " " << type << "\n";
    }
    if (o.result) out << "---@return " << o.result() << "\n";
    for (const auto& line : overloads)
        out << line;
    out << "function " << head << "(";
    for (size_t i = 0; i < o.params.size(); ++i)
        out << (i ? ", " : "") << LuaLsParam(o, i).first;
    out << ") end\n";
}

// An overload without a result function returns nothing. The empty string tells callers to leave
// out the arrow or the return type.
std::string Result(const Overload& o)
{
    return o.result ? o.result() : "";
}

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Constructor:
        return "constructor";
    case Kind::Method:
        return "method";
    case Kind::StaticMethod:
        return "static";
    case Kind::Property:
        return "property";
    case Kind::StaticProperty:
        return "static property";
    }
    return "";
}

// A Lua identifier for a dotted name.
std::string Local(const std::string& dotted)
{
    std::string id = dotted;
    std::replace(id.begin(), id.end(), '.', '_');
    return id;
}

// Returns pointers into the given vector, so it must outlive the result and not be resized
// meanwhile. The stable sort keeps entries of equal name in registration order.
template <class Docs> std::vector<const Docs*> Sorted(const std::vector<Docs>& list)
{
    std::vector<const Docs*> sorted;
    for (const auto& d : list)
        sorted.push_back(&d);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return sorted;
}
} // namespace

// Classes, enums and functions are each sorted by name, but a class's members keep their
// registration order. A member or function without typed overloads falls back to its raw parameter
// text, or to "..." when that is empty, and each typed overload gets a line of its own.
std::string DescribeApi(const ApiDocs& docs)
{
    std::ostringstream out;
    for (const ClassDoc* c : Sorted(docs.classes)) {
        out << "class Host." << c->name;
        if (!c->base.empty()) out << " : Host." << c->base;
        out << "\n";
        for (const MemberDoc& m : c->members) {
            out << "  " << KindName(m.kind) << " ";
            if (m.kind == Kind::Property || m.kind == Kind::StaticProperty) {
                out << m.name << ": " << PropertyType(m) << (m.writable ? "" : " (read-only)")
                    << Summary(m.summary) << "\n";
                continue;
            }
            std::string name = m.kind == Kind::Constructor ? "Host." + c->name : m.name;
            if (!m.overloads) {
                out << name << "(" << (m.rawParams.empty() ? "..." : m.rawParams) << ")" << Summary(m.summary)
                    << "\n";
                continue;
            }
            bool first = true;
            for (const auto& o : m.overloads->overloads) {
                // Later overloads are padded to line up under the first: for a method, two spaces,
                // six for the word "method" and one more put the name at the same column.
                if (!first) out << "  " << std::string(std::string(KindName(m.kind)).size(), ' ') << " ";
                first = false;
                std::string result = Result(*o);
                out << name << "(" << Params(*o, false) << ")" << (result.empty() ? "" : " -> " + result)
                    << Summary(o->summary) << "\n";
            }
        }
    }
    for (const EnumDoc* e : Sorted(docs.enums)) {
        out << "enum Host." << e->name << "\n";
        for (const auto& [key, value] : e->values)
            out << "  " << key << " = " << value << "\n";
    }
    for (const FunctionDoc* f : Sorted(docs.functions)) {
        if (!f->overloads) {
            out << "function Host." << f->name << "(" << (f->rawParams.empty() ? "..." : f->rawParams) << ")"
                << Summary(f->summary) << "\n";
            continue;
        }
        for (const auto& o : f->overloads->overloads) {
            std::string result = Result(*o);
            out << "function Host." << f->name << "(" << Params(*o, false) << ")"
                << (result.empty() ? "" : " -> " + result) << Summary(o->summary) << "\n";
        }
    }
    return out.str();
}

// The order of the output matters, because each stub assigns into a table that has to exist by
// then: Host, then the namespace tables, then classes, enums and free functions. Without
// fileHeader the Host table is not declared, so the text relies on a declaration elsewhere.
std::string LuaLsAnnotations(const ApiDocs& docs, bool fileHeader)
{
    std::ostringstream out;
    if (fileHeader) out << "---@meta\n-- The host's script surface, written by `tilehost api --luals`.\n\n";
    // Every namespace table first, outermost first.
    std::set<std::string> tables;
    // Classes and enums create their own Host entry further down, so a name that is also a prefix
    // of another gets no plain table here.
    std::set<std::string> defined;
    for (const auto& c : docs.classes)
        defined.insert(c.name);
    for (const auto& e : docs.enums)
        defined.insert(e.name);
    // Collects each proper prefix of a dotted name: "A.B.C" adds "A" and "A.B", and
    // "Components.ScrollList" adds "Components". A name without a dot adds nothing.
    auto addPrefixes = [&](const std::string& name) {
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
            if (!defined.count(name.substr(0, dot))) tables.insert(name.substr(0, dot));
    };
    for (const auto& c : docs.classes)
        addPrefixes(c.name);
    for (const auto& e : docs.enums)
        addPrefixes(e.name);
    for (const auto& f : docs.functions)
        addPrefixes(f.name);
    if (fileHeader) out << "Host = {}\n";
    for (const auto& t : tables) // std::set order puts "A" before "A.B"
        out << "Host." << t << " = {}\n";
    out << "\n";

    for (const ClassDoc* c : Sorted(docs.classes)) {
        out << "---@class " << c->name << (c->base.empty() ? "" : " : " + c->base) << "\n";
        for (const MemberDoc& m : c->members) {
            if (m.kind == Kind::Property || m.kind == Kind::StaticProperty)
                out << "---@field " << m.name << " " << PropertyType(m)
                    << (m.summary.empty() ? "" : " " + m.summary) << "\n";
            // Constructors become overloads on the class itself, which lets the language server
            // accept a call on the class name; no function stub is written for them.
            if (m.kind == Kind::Constructor && m.overloads)
                for (const auto& o : m.overloads->overloads)
                    out << "---@overload fun(" << Params(*o, true) << "): " << c->name << "\n";
        }
        // A local variable's name cannot contain dots, so "Components.ScrollList" is built up as
        // Components_ScrollList and assigned to its dotted place under Host once its functions are
        // written.
        std::string local = Local(c->name);
        out << "local " << local << " = {}\n";
        // Methods need a second pass: the field and overload lines above must stay attached to the
        // class annotation, while these functions can only follow the local table they are defined
        // on.
        for (const MemberDoc& m : c->members) {
            if (m.kind != Kind::Method && m.kind != Kind::StaticMethod) continue;
            const char* sep = m.kind == Kind::Method ? ":" : ".";
            if (!m.overloads) {
                if (!m.summary.empty()) out << "--- " << m.summary << "\n";
                out << "function " << local << sep << m.name << "(...) end\n";
                continue;
            }
            const auto& list = m.overloads->overloads;
            // With a single overload, WriteFunction writes the summary itself. With more, the
            // meanings of all of them are gathered here first.
            if (list.size() > 1) WriteDescription(out, list);
            std::vector<std::string> overloads;
            for (size_t k = 1; k < list.size(); ++k) {
                // The stub for the first overload gets self from the colon, but a "fun(...)" type
                // has to spell it out. For a method of class A taking x this gives "fun(self: A,
                // x: number)"; the comma is left out when either side is empty.
                std::string self = m.kind == Kind::Method ? "self: " + c->name : "";
                std::string params = Params(*list[k], true);
                std::string result = Result(*list[k]);
                overloads.push_back("---@overload fun(" + self +
                                    (self.empty() || params.empty() ? "" : ", ") + params + ")" +
                                    (result.empty() ? "" : ": " + result) + "\n");
            }
            WriteFunction(out, *list.front(), local + sep + m.name, overloads);
        }
        out << "Host." << c->name << " = " << local << "\n\n";
    }
    for (const EnumDoc* e : Sorted(docs.enums)) {
        out << "---@enum " << e->name << "\nHost." << e->name << " = {\n";
        for (const auto& [key, value] : e->values)
            out << "    " << key << " = " << value << ",\n";
        out << "}\n\n";
    }
    for (const FunctionDoc* f : Sorted(docs.functions)) {
        // The first overload becomes the stub and the rest become annotation lines above it, so
        // the list must not be empty. A function with no typed overloads gets a plain "(...)" stub
        // with its own summary.
        if (f->overloads && !f->overloads->overloads.empty()) {
            const auto& list = f->overloads->overloads;
            std::vector<std::string> overloads;
            for (size_t k = 1; k < list.size(); ++k)
                overloads.push_back("---@overload fun(" + Params(*list[k], true) + ")" +
                                    (Result(*list[k]).empty() ? "" : ": " + Result(*list[k])) + "\n");
            if (list.size() > 1) WriteDescription(out, list);
            WriteFunction(out, *list.front(), "Host." + f->name, overloads);
        } else {
            if (!f->summary.empty()) out << "--- " << f->summary << "\n";
            out << "function Host." << f->name << "(...) end\n";
        }
    }
    return out.str();
}

} // namespace tilehost::lua
