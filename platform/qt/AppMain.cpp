// The program's entry: start the toolkit, then hand over to the one application object.
#include "platform/ApplicationHost.h"
#include "platform/CWinApp.h"

int main(int argc, char** argv)
{
    platform::ApplicationHost host(argc, argv);
    if (CWinApp* app = AfxGetApp())
        app->InitInstance();
    return 0;
}
