#include "lua/ApiDump.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace tilehost::lua {

namespace {
using Kind = MemberDoc::Kind;

std::string Params(const Overload& o, bool named)
{
    std::string text;
    for (size_t i = 0; i < o.params.size(); ++i) {
        if (i) text += ", ";
        text += (named ? "a" + std::to_string(i + 1) + ": " : "") + o.params[i]();
    }
    return text;
}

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

template <class Docs> std::vector<const Docs*> Sorted(const std::vector<Docs>& list)
{
    std::vector<const Docs*> sorted;
    for (const auto& d : list)
        sorted.push_back(&d);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return sorted;
}
} // namespace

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
                out << m.name << ": " << (m.type ? m.type() : "any") << (m.writable ? "" : " (read-only)")
                    << "\n";
                continue;
            }
            std::string name = m.kind == Kind::Constructor ? "Host." + c->name : m.name;
            if (!m.overloads) {
                out << name << "(...)\n";
                continue;
            }
            bool first = true;
            for (const auto& o : m.overloads->overloads) {
                if (!first) out << "  " << std::string(std::string(KindName(m.kind)).size(), ' ') << " ";
                first = false;
                std::string result = Result(*o);
                out << name << "(" << Params(*o, false) << ")" << (result.empty() ? "" : " -> " + result)
                    << "\n";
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
            out << "function Host." << f->name << "(...)\n";
            continue;
        }
        for (const auto& o : f->overloads->overloads) {
            std::string result = Result(*o);
            out << "function Host." << f->name << "(" << Params(*o, false) << ")"
                << (result.empty() ? "" : " -> " + result) << "\n";
        }
    }
    return out.str();
}

std::string LuaLsAnnotations(const ApiDocs& docs)
{
    std::ostringstream out;
    out << "---@meta\n-- The host's script surface, written by `tilehost api --luals`.\n\n";
    // Every namespace table first, outermost first.
    std::set<std::string> tables;
    std::set<std::string> defined;
    for (const auto& c : docs.classes)
        defined.insert(c.name);
    for (const auto& e : docs.enums)
        defined.insert(e.name);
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
    out << "Host = {}\n";
    for (const auto& t : tables) // std::set order puts "A" before "A.B"
        out << "Host." << t << " = {}\n";
    out << "\n";

    for (const ClassDoc* c : Sorted(docs.classes)) {
        out << "---@class " << c->name << (c->base.empty() ? "" : " : " + c->base) << "\n";
        for (const MemberDoc& m : c->members) {
            if (m.kind == Kind::Property || m.kind == Kind::StaticProperty)
                out << "---@field " << m.name << " " << (m.type ? m.type() : "any") << "\n";
            if (m.kind == Kind::Constructor && m.overloads)
                for (const auto& o : m.overloads->overloads)
                    out << "---@overload fun(" << Params(*o, true) << "): " << c->name << "\n";
        }
        std::string local = Local(c->name);
        out << "local " << local << " = {}\n";
        for (const MemberDoc& m : c->members) {
            if (m.kind != Kind::Method && m.kind != Kind::StaticMethod) continue;
            const char* sep = m.kind == Kind::Method ? ":" : ".";
            if (!m.overloads) {
                out << "function " << local << sep << m.name << "(...) end\n";
                continue;
            }
            const auto& list = m.overloads->overloads;
            const Overload& first = *list.front();
            for (size_t i = 0; i < first.params.size(); ++i)
                out << "---@param a" << i + 1 << " " << first.params[i]() << "\n";
            if (first.result) out << "---@return " << first.result() << "\n";
            for (size_t k = 1; k < list.size(); ++k) {
                std::string self = m.kind == Kind::Method ? "self: " + c->name : "";
                std::string params = Params(*list[k], true);
                std::string result = Result(*list[k]);
                out << "---@overload fun(" << self << (self.empty() || params.empty() ? "" : ", ") << params
                    << ")" << (result.empty() ? "" : ": " + result) << "\n";
            }
            out << "function " << local << sep << m.name << "(";
            for (size_t i = 0; i < first.params.size(); ++i)
                out << (i ? ", " : "") << "a" << i + 1;
            out << ") end\n";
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
        if (f->overloads && !f->overloads->overloads.empty()) {
            const Overload& o = *f->overloads->overloads.front();
            for (size_t i = 0; i < o.params.size(); ++i)
                out << "---@param a" << i + 1 << " " << o.params[i]() << "\n";
            if (o.result) out << "---@return " << o.result() << "\n";
            out << "function Host." << f->name << "(";
            for (size_t i = 0; i < o.params.size(); ++i)
                out << (i ? ", " : "") << "a" << i + 1;
            out << ") end\n";
        } else {
            out << "function Host." << f->name << "(...) end\n";
        }
    }
    return out.str();
}

} // namespace tilehost::lua
