/*
 * Converts between the readable literals of a test and the values the codecs work on, so inputs
 * and expected results can both be written as strings.
 */
#pragma once
// Small fixtures for wire-format tests: JSON from text, bytes from hex, text of a value.
#include "host/net/socket/codec/Bytes.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace wiretest {

inline rapidjson::Document Json(const char* text)
{
    rapidjson::Document doc;
    doc.Parse(text);
    // A typo in a literal fails here with its text instead of reaching the code under test.
    if (doc.HasParseError()) throw std::invalid_argument(std::string("bad test JSON: ") + text);
    return doc;
}

inline std::string Text(const rapidjson::Value& v)
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    v.Accept(writer);
    return out.GetString();
}

inline tilehost::host::Bytes Hex(const std::string& hex)
{
    tilehost::host::Bytes out;
    std::istringstream in(hex);
    std::string byte;
    // Splits at whitespace, so bytes must stand apart: "08 AC" gives two bytes, while "08AC" is
    // one number cut to AC.
    while (in >> byte)
        out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline tilehost::host::Bytes Concat(tilehost::host::Bytes a, const std::string& text)
{
    a.insert(a.end(), text.begin(), text.end());
    return a;
}

} // namespace wiretest
