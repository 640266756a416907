// What flip was started with: its own options, the toolkit's options, and the paths to
// choose. Read before the toolkit starts, so that --help needs no display.
#pragma once

#include <string>
#include <vector>

namespace platform::qt {

struct CommandLine {
    enum class Request { Run, Help, Version, UnknownOption };
    Request request = Request::Run;
    std::string unknownOption;                 // as given, for UnknownOption
    std::vector<std::string> toolkitArguments; // the program's name, then the toolkit's own options with their values
    std::vector<std::string> paths;            // in the order given
};

// Options are read up to "--"; everything after it is a path. The first of --help, -h,
// --version or an option nobody knows decides the request.
CommandLine readCommandLine(int argc, const char* const* argv);

// Whether the toolkit is told where to show windows: a platform named, or a display.
bool displayGiven(const CommandLine& line);

} // namespace platform::qt
