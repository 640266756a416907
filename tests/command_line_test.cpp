// How the command line is read before the toolkit starts: what is the program's, what
// is Qt's (with its value), and what is a path. The real program's answers to these
// (what it prints and the status) are tested by command_line.sh.
#include "platform/qt/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::qt::CommandLine;
using platform::qt::readCommandLine;

namespace {

struct Line {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    CommandLine::Request request;
    std::vector<std::string> toolkit; // after the program's name
    std::vector<std::string> paths;
    std::string unknown = {};
};

using Request = CommandLine::Request;

const Line kLines[] = {
    {"nothing", {}, Request::Run, {}, {}},
    {"files and a lone dash", {"/a/x.bin", "y z", "-"}, Request::Run, {}, {"/a/x.bin", "y z", "-"}},
    {"--help", {"a", "--help", "b"}, Request::Help, {}, {"a"}},
    {"-h", {"-h"}, Request::Help, {}, {}},
    {"--version", {"--version", "--help"}, Request::Version, {}, {}},
    {"after --, options are paths", {"--", "--help", "-platform", "x", "--"}, Request::Run, {}, {"--help", "-platform", "x", "--"}},
    {"Qt's options keep their values",
     {"-platform", "offscreen", "a", "--style", "-fusion", "-reverse", "-stylesheet=s.qss", "-qwindowtitle", "t"},
     Request::Run,
     {"-platform", "offscreen", "--style", "-fusion", "-reverse", "-stylesheet=s.qss", "-qwindowtitle", "t"},
     {"a"}},
    {"a Qt option with its value missing", {"a", "-display"}, Request::Run, {"-display"}, {"a"}},
    {"an unknown option", {"a", "--frobnicate", "--help"}, Request::UnknownOption, {}, {"a"}, "--frobnicate"},
    {"an unknown short option", {"-x"}, Request::UnknownOption, {}, {}, "-x"},
    {"-style with its value missing", {"-style"}, Request::Run, {"-style"}, {}},
    {"a Qt option's name with more to it", {"-platformx"}, Request::UnknownOption, {}, {}, "-platformx"},
};

} // namespace

TEST(CommandLine, IsReadIntoTheRequestTheToolkitsOptionsAndThePaths)
{
    for (const Line& line : kLines) {
        SCOPED_TRACE(line.name);
        std::vector<const char*> argv{"/usr/bin/flip"};
        for (const std::string& argument : line.arguments)
            argv.push_back(argument.c_str());
        CommandLine read = readCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(read.request, line.request);
        EXPECT_EQ(read.unknownOption, line.unknown);
        std::vector<std::string> toolkit{"/usr/bin/flip"};
        toolkit.insert(toolkit.end(), line.toolkit.begin(), line.toolkit.end());
        EXPECT_EQ(read.toolkitArguments, toolkit);
        EXPECT_EQ(read.paths, line.paths);
    }
}
