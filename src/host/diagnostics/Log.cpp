/*
 * Turns log calls into time-stamped lines and passes them to the engine's log as information,
 * warning or error. The named methods only choose a numeric level; both paths meet in the plain
 * WriteLog, which applies the threshold, while the formatted path first fills in its placeholders
 * through FormatComposite. The threshold and the clock are static, so a change to either affects
 * all later lines.
 */
#include "host/diagnostics/Log.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <cstdio>

namespace tilehost::host::KSV {

// With 0, the levels 1 to 5 all pass; a value of 3 would drop Debug and Info.
int Log::logLevel = 0;
std::string Log::deviceName;
std::string Log::logIgnoreModule;

// Held as a callable so that the time source can be replaced. localtime_r fills the caller's own
// struct instead of a buffer shared by the process.
std::function<std::tm()> Log::s_clock = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
};

void Log::WriteLog(int level, const std::string& module, const std::string& message)
{
    // Tested first, so a dropped line costs neither a clock read nor any string building.
    if (level < logLevel) return;
    const std::tm now = s_clock();
    // The stamp takes 17 characters and a terminator, so it fits.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%y/%m/%d %H:%M:%S", &now);
    std::string line;
    line.reserve(1024);
    line.append(stamp).append("[").append(module).append("]").append(message);
    switch (level) {
    case 1:
    case 2:
        engine::LogInfo(std::move(line));
        break;
    case 3:
        engine::LogWarning(std::move(line));
        break;
    case 4:
    case 5:
        engine::LogError(std::move(line));
        break;
    default:
        break;
    }
}

void Log::WriteLog(int level, int errLevel, const std::string& module, const std::string& format,
                   const Args& args)
{
    // Absent and empty differ: an absent list throws, even for a level below the threshold, while
    // an empty one logs the format text untouched, braces included. The qualified name is needed
    // because plain Error means the member function here.
    if (!args)
        throw tilehost::Error("KSV.Log: the argument list of a formatted line is absent (module " + module +
                              ")");
    try {
        // Formatting runs before the threshold is tested, so a bad format in a suppressed Debug
        // line can still be reported at errLevel.
        WriteLog(level, module, args->empty() ? format : FormatComposite(format, *args));
    } catch (const std::exception& e) {
        WriteLog(errLevel, module, std::string("FormatException: ") + e.what());
    }
}

// Copies plain text and replaces {index[,width][:format]} items; doubled braces stand for single
// ones, so "{{0}}" gives "{0}" without touching the arguments. The fail helper throws, so no code
// after a call to it runs.
std::string Log::FormatComposite(const std::string& format, const std::vector<std::string>& args)
{
    std::string out;
    auto fail = [&](const std::string& why) {
        throw tilehost::Error(why + " in format \"" + format + "\" with " + std::to_string(args.size()) +
                              " argument(s)");
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            fail("unmatched '}'");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string::npos) fail("unclosed '{'");
        const std::string item = format.substr(i + 1, close - i - 1);
        std::size_t pos = 0;
        while (pos < item.size() && item[pos] >= '0' && item[pos] <= '9')
            ++pos;
        // The limit of six digits keeps std::stoul within range; the index is then checked against
        // the list.
        if (pos == 0 || pos > 6) fail("bad placeholder '{" + item + "}'");
        const std::size_t index = std::stoul(item.substr(0, pos));
        if (index >= args.size()) fail("placeholder {" + item + "} has no argument");
        long width = 0;
        if (pos < item.size() && item[pos] == ',') {
            std::size_t end = pos + 1;
            if (end < item.size() && item[end] == '-') ++end;
            while (end < item.size() && item[end] >= '0' && item[end] <= '9')
                ++end;
            // The count includes the comma, leaving five characters for the sign and digits.
            if (end == pos + 1 || end - pos > 6) fail("bad alignment in '{" + item + "}'");
            width = std::stol(item.substr(pos + 1, end - pos - 1));
            pos = end;
        }
        // A ":format" part is accepted; arguments arrive as text, so it has nothing to change.
        if (pos < item.size() && item[pos] != ':') fail("bad placeholder '{" + item + "}'");
        const std::string& value = args[index];
        // The sign only picks the side: "ab" becomes "   ab" with {0,5} and "ab   " with {0,-5}.
        // Longer values are not cut, and the width counts bytes, not characters.
        const std::size_t pad = static_cast<std::size_t>(width < 0 ? -width : width);
        if (value.size() < pad && width > 0) out.append(pad - value.size(), ' ');
        out += value;
        if (value.size() < pad && width < 0) out.append(pad - value.size(), ' ');
        // Lands on the closing brace; the loop's own increment then steps past it.
        i = close;
    }
    return out;
}

void Log::Debug(const std::string& message, const std::string& module)
{
    WriteLog(1, module, message);
}
void Log::Info(const std::string& message, const std::string& module)
{
    WriteLog(2, module, message);
}
void Log::Waring(const std::string& message, const std::string& module)
{
    WriteLog(3, module, message);
}
void Log::Error(const std::string& message, const std::string& module)
{
    WriteLog(4, module, message);
}

// Like its three siblings, passes 4 as the second level, so a formatting failure is logged as an
// error whatever the line's own level.
void Log::DebugFormat(const std::string& module, const std::string& format, const Args& args)
{
    WriteLog(1, 4, module, format, args);
}
void Log::InfoFormat(const std::string& module, const std::string& format, const Args& args)
{
    WriteLog(2, 4, module, format, args);
}
void Log::WaringFormat(const std::string& module, const std::string& format, const Args& args)
{
    WriteLog(3, 4, module, format, args);
}
void Log::ErrorFormat(const std::string& module, const std::string& format, const Args& args)
{
    WriteLog(4, 4, module, format, args);
}

// Bypasses level, stamp and engine log. The flush makes the line appear at once even when stdout
// is buffered.
void ExtendDebugClass::ConsolePrint(const std::string& message)
{
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace tilehost::host::KSV
