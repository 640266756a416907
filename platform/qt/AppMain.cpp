// The program's entry: start the toolkit, then hand over to the one application object.
#include "platform/ApplicationHost.h"
#include "platform/CWinApp.h"
#include "platform/DroppedFiles.h"

int main(int argc, char** argv)
{
    platform::ApplicationHost host(argc, argv);
    // What the toolkit has left of the arguments: the paths to open (a file manager's Open With).
    platform::setCommandLine(argc, argv);
    if (CWinApp* app = AfxGetApp())
        app->InitInstance();
    return 0;
}
