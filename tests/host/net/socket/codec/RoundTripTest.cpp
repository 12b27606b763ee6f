// Random protos and random messages that fit them, with a fixed seed: whatever is encoded must
// decode to the same object, keys in the same order.
#include "host/net/socket/WireHelpers.h"
#include "host/net/socket/codec/Protobuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace tilehost::host;

namespace {

using Alloc = rapidjson::Document::AllocatorType;

// Table builds random protos and Message then draws objects that fit them. Both take their numbers
// from one generator, so the order of the calls decides the data, and an added draw changes what
// follows it.
class RandomProtos {
  public:
    explicit RandomProtos(unsigned seed) : m_rng(seed) {}

    // A table with shared types T0..T3 (Ti may use Tj only for j > i, so messages end) and a
    // route "r" whose proto also carries a nested type of its own.
    rapidjson::Document Table()
    {
        rapidjson::Document table(rapidjson::kObjectType);
        auto& a = table.GetAllocator();
        // T3 is built with firstType 4, which leaves it simple types only, while T0 may use T1 to
        // T3.
        for (int i = kTypes - 1; i >= 0; --i) {
            const std::string name = "message T" + std::to_string(i);
            table.AddMember(rapidjson::Value(name.c_str(), a), Proto(i + 1, a), a);
        }
        rapidjson::Value route = Proto(0, a);
        // The first field of the route has type Own, so the nested proto has to be in place before
        // a message is drawn. Starting at 2, it may itself use T2 and T3.
        route["__messages"].AddMember("Own", Proto(2, a), a);
        table.AddMember("r", route, a);
        return table;
    }

    rapidjson::Value Message(const rapidjson::Value& proto, const rapidjson::Value& table, Alloc& a)
    {
        std::vector<const rapidjson::Value::Member*> fields;
        // Only field entries have an "option" member, so this passes over "__messages" and
        // "__tags".
        for (auto& m : proto.GetObject())
            if (m.value.HasMember("option")) fields.push_back(&m);
        std::shuffle(fields.begin(), fields.end(), m_rng); // the key order must survive
        rapidjson::Value msg(rapidjson::kObjectType);
        for (const auto* f : fields) {
            const std::string option = f->value["option"].GetString();
            const std::string type = f->value["type"].GetString();
            // Optional and repeated fields are left out about half the time. Required ones must
            // stay, or the encoder's check would refuse the message.
            if (option != "required" && Pick(2) == 0) continue;
            rapidjson::Value value;
            if (option == "repeated") {
                value.SetArray();
                // One to three elements and never none: an empty list writes no bytes, so its key
                // would be gone after decoding and the comparison would fail.
                for (int n = 1 + Pick(3); n > 0; --n)
                    value.PushBack(Value(type, proto, table, a), a);
            } else {
                value = Value(type, proto, table, a);
            }
            msg.AddMember(rapidjson::Value(f->name, a), value, a);
        }
        return msg;
    }

  private:
    static constexpr int kTypes = 4;
    // Gives 0 to n - 1, both included, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // firstType is the lowest shared type that the fields may use; kTypes means none. The value 0
    // marks the route's own proto, whose first field is of the nested type.
    rapidjson::Value Proto(int firstType, Alloc& a)
    {
        static const char* kSimple[] = {"uInt32", "sInt32", "int32", "float", "double", "string"};
        static const char* kOptions[] = {"required", "optional", "repeated"};
        rapidjson::Value proto(rapidjson::kObjectType), tags(rapidjson::kObjectType);
        std::set<unsigned> used;
        for (int n = 1 + Pick(6), i = 0; i < n; ++i) {
            std::string type = kSimple[Pick(6)];
            // One field in three, on average, gets a shared type: with firstType 2 this picks T2
            // or T3.
            if (firstType < kTypes && Pick(3) == 0)
                type = "T" + std::to_string(firstType + Pick(kTypes - firstType));
            if (firstType == 0 && i == 0) type = "Own";
            unsigned tag;
            // Tags must be unique within a proto because "__tags" maps each number to one name.
            // The range up to 3000 covers keys of one byte (tags to 15), two bytes (to 2047) and
            // three.
            do
                tag = 1 + static_cast<unsigned>(Pick(3000));
            while (!used.insert(tag).second);
            const std::string name = "f" + std::to_string(i);
            rapidjson::Value field(rapidjson::kObjectType);
            // StringRef stores only the pointer, which is fine for these static literals. The
            // names built in local strings below are copied through the allocator instead.
            field.AddMember("option", rapidjson::StringRef(kOptions[Pick(3)]), a);
            field.AddMember("type", rapidjson::Value(type.c_str(), a), a);
            field.AddMember("tag", tag, a);
            proto.AddMember(rapidjson::Value(name.c_str(), a), field, a);
            tags.AddMember(rapidjson::Value(std::to_string(tag).c_str(), a),
                           rapidjson::Value(name.c_str(), a), a);
        }
        proto.AddMember("__messages", rapidjson::Value(rapidjson::kObjectType), a);
        proto.AddMember("__tags", tags, a);
        return proto;
    }

    rapidjson::Value Value(const std::string& type, const rapidjson::Value& proto,
                           const rapidjson::Value& table, Alloc& a)
    {
        // Takes all 32 bits of the generator; as a signed value about half of the results are
        // negative.
        if (type == "uInt32") return rapidjson::Value(static_cast<unsigned>(m_rng()));
        if (type == "sInt32" || type == "int32") return rapidjson::Value(static_cast<int>(m_rng()));
        // Drawn as a float and then widened, so the four bytes on the wire hold it exactly. A
        // number drawn as a double would come back rounded.
        if (type == "float")
            return rapidjson::Value(
                static_cast<double>(std::uniform_real_distribution<float>(-1e6f, 1e6f)(m_rng)));
        if (type == "double")
            return rapidjson::Value(std::uniform_real_distribution<double>(-1e12, 1e12)(m_rng));
        if (type == "string") {
            // Includes characters of two and three bytes, where the length in bytes differs from
            // the number of characters, and ones that JSON has to escape. Pick(8) can be 0, so
            // empty strings occur as well.
            static const char* kPieces[] = {"a", "Z", " ", "é", "中", "\"", "\\", "\n"};
            std::string s;
            for (int n = Pick(8); n > 0; --n)
                s += kPieces[Pick(8)];
            return rapidjson::Value(s.c_str(), a);
        }
        // Own is looked up in the proto that declares the field, while shared types are found in
        // the table under their "message " prefix.
        if (type == "Own") return Message(proto["__messages"]["Own"], table, a);
        return Message(table[("message " + type).c_str()], table, a);
    }

    std::mt19937 m_rng;
};

TEST(BodyCodecRoundTrip, RandomMessagesAgainstRandomProtos)
{
    RandomProtos random(20261222);
    for (int round = 0; round < 40; ++round) {
        const rapidjson::Document table = random.Table();
        Protobuf codec(table, table);
        for (int i = 0; i < 25; ++i) {
            rapidjson::Document msg;
            // Message returns a bare Value made with msg's own allocator, and the copy turns it
            // into the root of the document.
            msg.CopyFrom(random.Message(table["r"], table, msg.GetAllocator()), msg.GetAllocator());
            const std::optional<Bytes> bytes = codec.encode("r", msg);
            ASSERT_TRUE(bytes) << codec.encoder.lastCheckFailure() << "\n" << wiretest::Text(msg);
            const std::optional<rapidjson::Document> back = codec.decode("r", *bytes);
            ASSERT_TRUE(back);
            // Stops at the first mismatch; the round and message numbers find the case again, as
            // the seed is fixed.
            ASSERT_EQ(wiretest::Text(*back), wiretest::Text(msg)) << "round " << round << " message " << i;
        }
    }
}

} // namespace
