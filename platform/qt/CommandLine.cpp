/*
 * Splits flip's arguments into its own requests, the paths, and the options Qt will read, all
 * before Qt starts. Each option is matched against two tables: options whose value follows as the
 * next argument, and options that join their value with an equals sign. Arguments meant for Qt are
 * kept in order after the program name, ready to be passed on as Qt's argv.
 */
#include "platform/qt/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform::qt {

namespace {

// The options QGuiApplication, QApplication and the xcb platform take from the command
// line, and whether the next argument is their value. The toolkit also reads each one
// written with two dashes.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};

constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},   {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},   {"-qwindowtitle", true},  {"-session", true},
    {"-style", true},      {"-stylesheet", true},         {"-display", true},       {"-geometry", true},
    {"-title", true},      {"-icon", true},               {"-name", true},          {"-visual", true},
    {"-reverse", false},   {"-widgetcount", false},       {"-testability", false},  {"-nograb", false},
    {"-dograb", false},    {"-sync", false},
};

// Options that carry their value after an equals sign.
constexpr std::string_view kJoinedToolkitOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

std::string_view singleDashed(std::string_view argument)
{
    // Turns --style into -style, so one table serves both spellings. A single-dash argument comes
    // back unchanged.
    if (argument.starts_with("--"))
        argument.remove_prefix(1);
    return argument;
}

const ToolkitOption* toolkitOption(std::string_view argument)
{
    argument = singleDashed(argument);
    auto found = std::find_if(std::begin(kToolkitOptions), std::end(kToolkitOptions),
                              [&](const ToolkitOption& option) { return option.name == argument; });
    return found == std::end(kToolkitOptions) ? nullptr : found;
}

bool joinedToolkitOption(std::string_view argument)
{
    argument = singleDashed(argument);
    return std::any_of(std::begin(kJoinedToolkitOptions), std::end(kJoinedToolkitOptions),
                       [&](std::string_view prefix) { return argument.starts_with(prefix); });
}

bool set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

} // namespace

CommandLine readCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // Slot 0 holds the program name that Qt's argv expects. If argv[0] is missing, "flip" is used
    // instead.
    line.toolkitArguments.emplace_back(argc > 0 && argv[0] ? argv[0] : "flip");
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone dash is a name, as it is to most programs.
        if (!options || argument.size() < 2 || argument[0] != '-') {
            line.paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options = false;
        } else if (argument == "--help" || argument == "-h") {
            line.request = CommandLine::Request::Help;
            return line;
        } else if (argument == "--version") {
            line.request = CommandLine::Request::Version;
            return line;
        } else if (const ToolkitOption* option = toolkitOption(argument)) {
            line.toolkitArguments.push_back(argument);
            // A value-taking option that comes last, such as a trailing -style, is passed on
            // without a value.
            if (option->takesValue && i + 1 < argc)
                line.toolkitArguments.emplace_back(argv[++i]);
        } else if (joinedToolkitOption(argument)) {
            line.toolkitArguments.push_back(argument);
        } else {
            // Reading stops at the first unknown option, so any later paths and options are
            // ignored.
            line.request = CommandLine::Request::UnknownOption;
            line.unknownOption = argument;
            return line;
        }
    }
    return line;
}

bool displayGiven(const CommandLine& line)
{
    // Element 0 is the program name and is skipped.
    bool platformNamed = std::any_of(line.toolkitArguments.begin() + 1, line.toolkitArguments.end(),
                                     [](const std::string& argument) { return singleDashed(argument) == "-platform"; });
    // A variable counts only when it is set and non-empty, so DISPLAY= counts as unset.
    return platformNamed || set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace platform::qt
