// The cipher helpers' key texts come from object templates among the packaged resources.
#include "host/HostFixture.h"

#include "host/security/KeyResource.h"

#include <fstream>

using namespace tilehost;

namespace {
class KeyResourceTest : public test::HostFixture {
protected:
    void WriteResource(const std::string& relative, const std::string& text)
    {
        // The stream does not create folders, so they are made first. It is a temporary and closes
        // at the end of its statement, which puts the whole text on disk before a lookup reads it.
        const auto path = engine->GetResources()->Root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};
} // namespace

TEST_F(KeyResourceTest, ReadsTheTextComponentOfATemplateAndLeavesNoObjectBehind)
{
    // The text sits on a child, so the lookup has to search below the template's root object.
    WriteResource("Config/hmacKey.json", R"({"object": {"name": "hmacKey", "children": [
        {"name": "Label", "components": [{"type": "UI.Text", "fields": {"text": "s3cr3t-key"}}]}]}})");
    // Counted before the load, so that an object made from the template and left in the world
    // would show as a higher number afterwards.
    const std::size_t objects = engine->GetWorld().ObjectCount();
    EXPECT_EQ(host::KeyResource::LoadText("Config/hmacKey", "test"), "s3cr3t-key");
    EXPECT_EQ(engine->GetWorld().ObjectCount(), objects);
}

TEST_F(KeyResourceTest, MissingTemplateOrTextIsAClearError)
{
    // The two failures differ: this template exists but holds no text component, while
    // "Config/absent" has no file at all. Both must throw.
    WriteResource("Config/rsaKey.json", R"({"object": {"name": "rsaKey"}})");
    EXPECT_THROW(host::KeyResource::LoadText("Config/rsaKey", "RSAHelper.InitCore"), Error);
    EXPECT_THROW(host::KeyResource::LoadText("Config/absent", "hmacHelper.InitCore"), Error);
}

TEST_F(KeyResourceTest, ScriptsInitialiseTheHelpersFromTheResources)
{
    // Here the text component is on the root object itself, the other place where it must be
    // found.
    WriteResource("Config/hmacKey.json",
                  R"({"object": {"name": "k", "components": [{"type": "UI.Text", "fields": {"text": "key"}}]}})");
    WriteBootstrap();
    // HMAC-SHA256("key", "The quick brown fox jumps over the lazy dog"), a widely published value.
    Env().Run("Host.hmacHelper.InitCore()", "=test");
    EXPECT_EQ(Env().Evaluate<std::string>(
                  "return Host.hmacHelper.hmacEncrypt('The quick brown fox jumps over the lazy dog')"),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
}
