// The program's entry: read the command line, start the toolkit, then hand over to the
// one application object.
#include "platform/ApplicationHost.h"
#include "platform/CWinApp.h"
#include "platform/DialogTemplate.h"
#include "platform/DroppedFiles.h"
#include "platform/qt/CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What is printed must reach its reader: a full disk or a closed pipe is a failure.
int printed(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : 1;
}

std::string unknownOption(const std::string& option)
{
    return "flip: 未知选项 \"" + option + "\" / unknown option \"" + option + "\"\n"
           "用 flip --help 查看用法 / Try \"flip --help\".\n";
}

} // namespace

int main(int argc, char** argv)
{
    using platform::qt::CommandLine;
    CommandLine line = platform::qt::readCommandLine(argc, argv);
    switch (line.request) {
    case CommandLine::Request::Help: return printed(stdout, platform::kProgramResources.usage);
    case CommandLine::Request::Version: return printed(stdout, "flip " FLIP_VERSION "\n");
    case CommandLine::Request::UnknownOption: printed(stderr, unknownOption(line.unknownOption)); return 2;
    case CommandLine::Request::Run: break;
    }
    // The toolkit ends the process with an abort when it has nowhere to show windows.
    if (!platform::qt::displayGiven(line)) {
        printed(stderr, "flip: 没有可用的显示(DISPLAY 和 WAYLAND_DISPLAY 都未设置) / no display to show windows on "
                        "(DISPLAY and WAYLAND_DISPLAY are both unset)\n");
        return 1;
    }
    // The toolkit sees its own options only, so no path is ever taken for one of them.
    std::vector<char*> toolkitArgv;
    for (std::string& argument : line.toolkitArguments)
        toolkitArgv.push_back(argument.data());
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    platform::ApplicationHost host(toolkitArgc, toolkitArgv.data());
    platform::setCommandLine(line.paths);
    if (CWinApp* app = AfxGetApp())
        app->InitInstance();
    return 0;
}
