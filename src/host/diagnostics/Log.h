#pragma once
// KSV.Log, the logging front: stamps each line with the local time and a module name, drops
// lines below `logLevel`, and writes the rest to the engine log at the matching severity.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::host::KSV {

class Log {
  public:
    // Levels: 1 Debug, 2 Info, 3 Waring, 4 Error.
    static int logLevel;
    static std::string deviceName;      // kept for scripts; not used when writing
    static std::string logIgnoreModule; // kept for scripts; not used when writing

    // The clock that stamps lines; tests set a fixed one. Returns local time.
    static std::function<std::tm()> s_clock;

    static void Debug(const std::string& message, const std::string& module);
    static void Info(const std::string& message, const std::string& module);
    static void Waring(const std::string& message, const std::string& module);
    static void Error(const std::string& message, const std::string& module);

    // Formatted forms: {0}, {1}, ... in `format` are replaced by the arguments (with optional
    // ",alignment"; "{{" and "}}" stand for braces). An absent argument list is an error; a
    // format that does not fit its arguments writes the formatting error as an error line.
    using Args = std::optional<std::vector<std::string>>;
    static void DebugFormat(const std::string& module, const std::string& format, const Args& args);
    static void InfoFormat(const std::string& module, const std::string& format, const Args& args);
    static void WaringFormat(const std::string& module, const std::string& format, const Args& args);
    static void ErrorFormat(const std::string& module, const std::string& format, const Args& args);

    // Composite formatting as the formatted forms use it; throws tilehost::Error on a bad format.
    static std::string FormatComposite(const std::string& format, const std::vector<std::string>& args);

  private:
    static void WriteLog(int level, const std::string& module, const std::string& message);
    static void WriteLog(int level, int errLevel, const std::string& module, const std::string& format,
                         const Args& args);
};

// ExtendDebugClass.ConsolePrint: the message and a line break on standard output.
class ExtendDebugClass {
  public:
    static void ConsolePrint(const std::string& message);
};

} // namespace tilehost::host::KSV
