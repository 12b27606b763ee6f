/*
 * Converts between rapidjson values and compact text, reporting every failure as an engine Error.
 * Parsing runs in stages: UTF-8 check, a depth-limited parse that stops after the first value, a
 * scan of what follows it, and a check that the value is an object. The parser sends its events
 * through DepthLimitedHandler into the document, and the handler's flag later tells excessive
 * nesting apart from a syntax error.
 */
#include "host/net/socket/JsonText.h"

#include "engine/core/Error.h"
#include "engine/core/Utf8.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tilehost::host {

namespace {

// Forwards parse events to the document and stops the parse once nesting passes the limit, so
// neither the recursive parser nor later readers of the value run deep.
struct DepthLimitedHandler {
    // A reference, so the handler must not outlive the document being populated.
    rapidjson::Document& doc;
    unsigned depth = 0;
    bool tooDeep = false;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(std::int64_t i) { return doc.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return Enter() && doc.StartObject(); }
    // The depth drops on each closing bracket, so it measures current nesting and not the number
    // of containers: [[],[]] reaches 2, not 3.
    bool EndObject(rapidjson::SizeType n) { return --depth, doc.EndObject(n); }
    bool StartArray() { return Enter() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return --depth, doc.EndArray(n); }
    // Runs before the document sees the container. The root counts as level 1, so level 100 is
    // accepted and level 101 returns false, which makes the reader stop with a termination error.
    bool Enter()
    {
        if (++depth > JsonText::kMaxNesting) tooDeep = true;
        return !tooDeep;
    }
};

} // namespace

std::string JsonText::Write(const rapidjson::Value& value)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    // The writer returns false for NaN and infinity, and Accept passes that on.
    if (!value.Accept(writer)) throw Error("JSON text cannot express a NaN or infinite number");
    return {text.GetString(), text.GetSize()};
}

rapidjson::Document JsonText::ParseObject(std::string_view text, std::string_view whatText,
                                          std::string_view name)
{
    auto what = [&] { return std::string(whatText) + (name.empty() ? "" : "'" + std::string(name) + "'"); };
    // Checked as a whole, faster than the parser's per-string check: JSON outside strings is ASCII.
    if (!engine::IsValidUtf8(text)) throw Error(what() + " is not valid UTF-8");
    rapidjson::Document doc;
    rapidjson::ParseResult result;
    bool tooDeep = false;
    std::size_t end = 0;
    // Populate takes the finished value from the document's stack when this returns true. The
    // outcome is stored in the outer variables because Populate does not report it.
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler{target};
        rapidjson::MemoryStream stream(text.data(), text.size());
        rapidjson::Reader reader;
        // With this flag the reader stops after the root value and leaves trailing text
        // unreported, hence the scan further down.
        result = reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, handler);
        tooDeep = handler.tooDeep;
        // The offset just past the value. For "{} x" it is 2; the scan skips the space and reports
        // offset 3.
        end = stream.Tell();
        return !result.IsError();
    };
    doc.Populate(generate);
    // Tested before the general error, because stopping for depth also sets a parse error, whose
    // message would hide the real cause.
    if (tooDeep) throw Error(what() + " nests deeper than " + std::to_string(kMaxNesting) + " levels");
    if (result.IsError())
        throw Error(what() + " is not valid JSON: " + rapidjson::GetParseError_En(result.Code()) +
                    " at offset " + std::to_string(result.Offset()));
    // Only whitespace may follow the value.
    for (std::size_t i = end; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            throw Error(what() + " is not valid JSON: text after the value at offset " + std::to_string(i));
    if (!doc.IsObject()) throw Error(what() + " is not a JSON object");
    return doc;
}

} // namespace tilehost::host
