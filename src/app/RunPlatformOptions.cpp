/*
 * Carries the platform settings of a run from the command line to the engine. Parsing only
 * collects the class path and the messages in RunPlatformSettings; nothing reaches the engine
 * until StartRunPlatform applies them. StopRunPlatform is its counterpart and closes the crash
 * reporter once the run is over.
 */
#include "app/RunPlatformOptions.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/JavaVm.h"

namespace tilehost::app {

const char* const kRunPlatformUsage = R"(
platform options:
  --java-classpath P  class path (':'-separated) of the native SDK's Java classes
  --native-message OBJECT:METHOD:TEXT
                      a text message from native code to METHOD of the scene object OBJECT,
                      delivered at frame 1 (repeatable; TEXT may hold ':')
)";

namespace {
// An earlier run's reports are listed up to this many; the rest are counted.
constexpr std::size_t kListedReports = 20;
} // namespace

bool ParseRunPlatformOption(const std::vector<std::string>& args, std::size_t& i,
                            RunPlatformSettings& settings)
{
    const std::string& arg = args[i];
    // A false return leaves i untouched, so the caller can offer the same argument to its next
    // parser. On true, i rests on the value just used.
    if (arg != "--java-classpath" && arg != "--native-message") return false;
    if (i + 1 >= args.size()) throw Error(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--java-classpath")
        settings.javaClassPath = value;
    else
        settings.nativeMessages.push_back(engine::NativeMessages::Parse(value));
    return true;
}

void StartRunPlatform(const RunPlatformSettings& settings, const std::filesystem::path& persistentDir)
{
    // An empty string means the flag was not given, and the class path is then left alone.
    if (!settings.javaClassPath.empty()) engine::JavaVm::SetClassPath(settings.javaClassPath);
    // An Error from the crash reporter costs only the reports: it is logged, and the run goes on
    // to post its messages.
    try {
        const auto folder = persistentDir / engine::CrashReporter::kFolderName;
        const auto reports = engine::CrashReporter::Instance().Open(folder);
        for (std::size_t k = 0; k < reports.size() && k < kListedReports; ++k)
            engine::LogWarning("report left by an earlier run: " + reports[k].path.string() + ": " +
                               reports[k].summary);
        // With 23 reports, 20 are listed and this line adds "and 3 more". The comparison also
        // keeps the unsigned subtraction from wrapping around.
        if (reports.size() > kListedReports)
            engine::LogWarning("and " + std::to_string(reports.size() - kListedReports) +
                               " more reports in " + folder.string());
    } catch (const Error& e) {
        engine::LogWarning(std::string("crash reports are off for this run: ") + e.what());
    }
    for (const auto& message : settings.nativeMessages)
        engine::NativeMessages::Post(message);
}

void StopRunPlatform()
{
    engine::CrashReporter::Instance().Close();
}

} // namespace tilehost::app
