// Entry point: the application object on the desktop's display.
#include "app/ExitLog.h"
#include "app/TavrinApp.h"
#include "platform/display/GtkPresenter.h"
#include "platform/win/SystemProfile.h"

#include <cstdio>

namespace {
CTavrinApp theApp;
}

int main(int argc, char** argv)
{
    tavrin::app::InstallExitLog();
    // The desktop the program was made for: the XP style's blue scheme,
    // which the Office 2003 look takes its gradients from.
    tavrin::win::SetVisualStyle(tavrin::win::BlueVisualStyle());
    if (!tavrin::display::StartGtkPresenter()) {
        std::fprintf(stderr, "tavrin: cannot open the display (is DISPLAY set?)\n");
        return 1;
    }
    return tavrin::app::LogExit(AfxWinMain(argc, argv));
}
