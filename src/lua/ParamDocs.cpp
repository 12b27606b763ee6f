/*
 * Turns the parameter lists written in documentation into names, and puts such names into numbered
 * callback types. ParseParamDocs splits its text at commas outside parentheses with TopLevelItems,
 * then hands the bracketed part of a callback to the same helper. NameCallbackArgs scans a type
 * string once, copying it while it swaps the numbered names for the given ones. Both throw Error
 * on malformed input.
 */
#include "lua/ParamDocs.h"

#include "engine/core/Error.h"

namespace tilehost::lua {

namespace {
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The comma-separated items of `text`, commas inside parentheses left alone.
std::vector<std::string_view> TopLevelItems(std::string_view text, std::string_view whole)
{
    std::vector<std::string_view> items;
    int depth = 0;
    size_t start = 0;
    // Runs one step past the end, where an imagined comma closes the last item. An empty text
    // therefore gives one empty item, not none, which callers have to rule out beforehand.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0)
            throw Error("a stray ')' in the parameter names (" + std::string(whole) + ")");
        if (c == ',' && depth == 0) {
            items.push_back(Trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (depth != 0) throw Error("an unclosed '(' in the parameter names (" + std::string(whole) + ")");
    return items;
}
} // namespace

std::vector<ParamDoc> ParseParamDocs(std::string_view params)
{
    std::vector<ParamDoc> docs;
    if (params.empty()) return docs;
    for (std::string_view item : TopLevelItems(params, params)) {
        const size_t open = item.find('(');
        ParamDoc doc{std::string(Trimmed(item.substr(0, open))), {}};
        if (open != std::string_view::npos) {
            if (item.back() != ')')
                throw Error("text after the callback's argument names in (" + std::string(params) + ")");
            // Drops both parentheses: "listener(eventData)" has 19 characters with '(' at 8, so
            // the 9 characters from index 9 remain.
            const std::string_view inner = item.substr(open + 1, item.size() - open - 2);
            if (!Trimmed(inner).empty())
                for (std::string_view arg : TopLevelItems(inner, params))
                    doc.callbackArgs.emplace_back(arg);
        }
        docs.push_back(std::move(doc));
    }
    return docs;
}

std::string NameCallbackArgs(std::string_view type, const std::vector<std::string>& names)
{
    constexpr std::string_view head = "fun(";
    auto refuse = [&](const std::string& why) -> std::string {
        throw Error("cannot name the arguments of " + std::string(type) + " " + why);
    };
    if (!type.starts_with(head)) return refuse("(not a callback)");
    std::string named(head);
    size_t at = head.size();
    int depth = 0;
    size_t arg = 0;
    // "fun()" expects no argument, so the scan goes straight to the closing parenthesis.
    bool argStart = type.substr(at, 1) != ")";
    for (; at < type.size(); ++at) {
        if (argStart) {
            const std::string numbered = "a" + std::to_string(arg + 1) + ": ";
            if (type.substr(at, numbered.size()) != numbered) return refuse("(an argument without a number)");
            if (arg >= names.size()) return refuse("with " + std::to_string(names.size()) + " names");
            named += names[arg++] + ": ";
            // Stops on the last character of "a1: ", because the loop's own increment then moves
            // on to the argument's type.
            at += numbered.size() - 1;
            argStart = false;
            continue;
        }
        const char c = type[at];
        named += c;
        // Commas inside nested callbacks and tables ("table<string, string>") part no arguments.
        if (c == '(' || c == '<' || c == '{') ++depth;
        if (c == '>' || c == '}') --depth;
        // A ')' at depth 0 closes the argument list; a deeper one only ends a nested callback.
        if (c == ')' && depth-- == 0) break;
        if (c == ',' && depth == 0) {
            named += ' ';
            ++at; // the space after the comma
            argStart = true;
        }
    }
    if (at >= type.size()) return refuse("(no closing parenthesis)");
    if (arg != names.size()) return refuse("with " + std::to_string(names.size()) + " names");
    named += type.substr(at + 1);
    return named;
}

} // namespace tilehost::lua
