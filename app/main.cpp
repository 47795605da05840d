/*
 * Runs start-up, the event loop if wanted, then ExitInstance.
 */
#include "ZELKOR16RApp.h"

int main(int argc, char* argv[])
{
    CZELKOR16RApp::ChooseLocale();
    CZELKOR16RApp app(argc, argv);
    int code = 0;
    if (app.InitInstance())
        code = app.exec();
    // Still 0 when InitInstance returned FALSE.
    return app.ExitInstance(code);
}
