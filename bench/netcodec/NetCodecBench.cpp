// The wire format against RapidJSON alone, in the same run: binary bodies exist to be cheaper
// than JSON text, and framing should add little to parsing a JSON body.
#include "host/net/socket/MessageProtocol.h"
#include "host/net/socket/PackageProtocol.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

using namespace tilehost::host;

namespace {

// A table-state push: a few integers and strings, and four players each with a hand of tiles.
const char* kProtos = R"({
 "table.state": {
   "tableId":{"option":"required","type":"uInt32","tag":1},
   "round":{"option":"required","type":"uInt32","tag":2},
   "dealer":{"option":"optional","type":"uInt32","tag":3},
   "title":{"option":"optional","type":"string","tag":4},
   "wall":{"option":"optional","type":"uInt32","tag":5},
   "players":{"option":"repeated","type":"Player","tag":6},
   "discards":{"option":"repeated","type":"uInt32","tag":7},
   "rate":{"option":"optional","type":"float","tag":8},
   "__messages":{"Player":{
       "seat":{"option":"required","type":"uInt32","tag":1},
       "uid":{"option":"required","type":"uInt32","tag":2},
       "name":{"option":"optional","type":"string","tag":3},
       "score":{"option":"optional","type":"sInt32","tag":4},
       "hand":{"option":"repeated","type":"uInt32","tag":5},
       "ready":{"option":"optional","type":"uInt32","tag":6},
       "avatar":{"option":"optional","type":"string","tag":7},
       "__messages":{},"__tags":{"1":"seat","2":"uid","3":"name","4":"score","5":"hand","6":"ready","7":"avatar"}}},
   "__tags":{"1":"tableId","2":"round","3":"dealer","4":"title","5":"wall","6":"players","7":"discards","8":"rate"}}
})";

// Both sides of the binary comparisons start from this one value, so an edit here moves
// binary_bytes and json_bytes as well as the times. It fills each field that kProtos declares,
// including the required ones (tableId and round, then seat and uid in each player), and its keys
// have to match the schema's names.
const char* kMessage =
    R"({"tableId":1048577,"round":7,"dealer":2,"title":"Spring table, east wind, round two","wall":83,
 "players":[
  {"seat":0,"uid":100001,"avatar":"img/av/100001.png","name":"north-star","score":-1200,"hand":[11,12,13,14,15,16,17,18,19,21,22,23,24],"ready":1},
  {"seat":1,"uid":100002,"avatar":"img/av/100002.png","name":"lucky-dragon","score":3400,"hand":[31,31,32,33,34,35,36,37,38,39,41,41,42],"ready":1},
  {"seat":2,"uid":100003,"avatar":"img/av/100003.png","name":"plum","score":-800,"hand":[11,11,11,25,26,27,28,29,43,44,45,46,47],"ready":0},
  {"seat":3,"uid":100004,"avatar":"img/av/100004.png","name":"bamboo-grove","score":-1400,"hand":[12,13,14,15,16,17,18,19,21,22,23,24,25],"ready":1}],
 "discards":[11,24,35,46,47,12,13,29],"rate":1.5})";

// Writes the value back without whitespace. kMessage contains line breaks and indentation, which
// would otherwise inflate json_bytes and give the baseline parser extra characters to skip.
std::string Compact(const rapidjson::Value& v)
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    v.Accept(writer);
    // The string is built from pointer and length, copying the text before the buffer is destroyed
    // on return.
    return {out.GetString(), out.GetSize()};
}

rapidjson::Document Parse(const char* text)
{
    rapidjson::Document doc;
    doc.Parse(text);
    // RapidJSON records a syntax error in the document instead of throwing, so without this check
    // a typo in a constant would go on into the benchmarks as a broken document.
    if (doc.HasParseError()) throw std::runtime_error("bad benchmark JSON");
    return doc;
}

// Runs subject and baseline in alternating batches inside one benchmark, so the ratio compares
// like with like on a machine whose load varies.
template <typename Subject, typename Baseline>
void Compare(benchmark::State& state, Subject subject, Baseline baseline)
{
    using Clock = std::chrono::steady_clock;
    // The clock is read three times for 128 calls, so its own cost is spread thin even when one
    // call takes well under a microsecond.
    constexpr int kBatch = 64;
    double subjectNs = 0, baselineNs = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            subject();
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            baseline();
        const auto t2 = Clock::now();
        subjectNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        baselineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        count += kBatch;
    }
    // The benchmark's own time column covers both sides together, so these counters carry the
    // comparison. With 640 calls taking 320,000 ns for the subject and 640,000 ns for the
    // baseline, ns_ours is 500, ns_rapidjson is 1,000, speedup is 2 (above 1 means the subject is
    // faster) and msgs_per_s is 2,000,000.
    state.counters["ns_ours"] = subjectNs / static_cast<double>(count);
    state.counters["ns_rapidjson"] = baselineNs / static_cast<double>(count);
    state.counters["speedup"] = baselineNs / subjectNs;
    state.counters["msgs_per_s"] = 1e9 * static_cast<double>(count) / subjectNs;
}

void DecodeBinaryVsJsonParse(benchmark::State& state)
{
    const auto protos = Parse(kProtos);
    const auto msg = Parse(kMessage);
    // The same schema is passed for both arguments, so one codec can encode table.state and decode
    // it again.
    Protobuf codec(protos, protos);
    // Encoded once before the timing starts: the loop measures decoding alone, on bytes the codec
    // itself produced.
    const Bytes body = *codec.encode("table.state", msg);
    const std::string text = Compact(msg);
    state.counters["binary_bytes"] = static_cast<double>(body.size());
    state.counters["json_bytes"] = static_cast<double>(text.size());
    Compare(
        state, [&] { benchmark::DoNotOptimize(codec.decode("table.state", body)); },
        [&] {
            // A new document per call puts its allocation and release inside the baseline's time.
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(doc);
        });
}

// Both sides start from the same parsed document, so no parsing is timed. The baseline goes
// through Compact and therefore also pays for copying the output into a string.
void EncodeBinaryVsJsonWrite(benchmark::State& state)
{
    const auto protos = Parse(kProtos);
    const auto msg = Parse(kMessage);
    Protobuf codec(protos, protos);
    Compare(
        state, [&] { benchmark::DoNotOptimize(codec.encode("table.state", msg)); },
        [&] { benchmark::DoNotOptimize(Compact(msg)); });
}

void PushFrameDecodeVsJsonParse(benchmark::State& state)
{
    // Maps the route to code 12, the number written into the message header below. The two have to
    // change together.
    const auto dict = Parse(R"({"table.chat":12})");
    const rapidjson::Value none;
    MessageProtocol protocol(dict, none, none);
    // A 200-byte JSON body of a push routed by dictionary code.
    std::string text = R"({"seat":2,"uid":100003,"avatar":"img/av/100003.png","kind":"chat","text":")";
    // Pads the body to exactly 200 bytes: the prefix is 74 long, so 124 x's and the 2 closing
    // characters complete it. The subtraction is unsigned, so a prefix longer than 198 would wrap
    // to a huge count.
    text += std::string(200 - text.size() - 2, 'x') + "\"}";
    // Three header bytes precede the body: one flag byte and a two-byte route code, high byte
    // first. message[1] keeps its initial zero, so the code reads 0x000C, which is 12.
    Bytes message(3 + text.size());
    message[0] = 0x07; // a push with a compressed route: code 12
    message[2] = 0x0C;
    std::copy(text.begin(), text.end(), message.begin() + 3);
    const Bytes frame = PackageProtocol::encode(PackageType::PKG_DATA, message);
    state.counters["json_bytes"] = static_cast<double>(text.size());
    Compare(
        state,
        [&] {
            // The subject undoes both layers, the package and then the message inside it, while
            // the baseline parses only the 200-byte text. The difference between them is what
            // framing and routing add.
            const Package package = PackageProtocol::decode(frame);
            benchmark::DoNotOptimize(protocol.decode(package.body));
        },
        [&] {
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(doc);
        });
}

BENCHMARK(DecodeBinaryVsJsonParse);
BENCHMARK(EncodeBinaryVsJsonWrite);
BENCHMARK(PushFrameDecodeVsJsonParse);

} // namespace
