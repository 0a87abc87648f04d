// The command bars' saved layout on hostile registry values, read as the
// frame reads it at start (LoadSummary, each bar's LoadState, the dock bars'
// rows, SetDockState). The input is a list of 6-byte records: a section
// (the summary, bars 0-3, dock bars 0-3), an entry name and a 32-bit value.
// No overflow or other undefined behaviour, every bar stays in the frame's
// list at a known position, and the layout saved afterwards loads again.
#include "fuzz/FuzzText.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/UserFolder.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsFrame.h"
#include "toolkit/commandbars/state/XTPDockState.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPrefix = "TavrinCommandBars";
const char* const kSections[] = {"-Summary", "-Bar0", "-Bar1", "-Bar2", "-Bar3",
                                 "-DockBar0", "-DockBar1", "-DockBar2", "-DockBar3"};
const char* const kNames[] = {"Bars", "ScreenCX", "ScreenCY", "BarID", "Visible", "Floating", "XPos", "YPos",
                              "MRUWidth", "MRUDockID", "MRUDockLeftPos", "MRUDockTopPos", "MRUDockRightPos",
                              "MRUDockBottomPos", "MRUFloatXPos", "MRUFloatYPos", "DialogBar",
                              "DialogBarDockingClientCx", "DialogBarDockingClientCy", "DialogBarFloatingClientCx",
                              "DialogBarFloatingClientCy", "StatusBar", "Bar#0", "Bar#1", "Bar#2", "Bar#3",
                              "Bar#4", "Bar#5"};
const UINT kBarIds[] = {128, 176, 180};

struct App : CWinApp {
    App() : CWinApp("TavrinApp") { SetRegistryKey("Tavrin"); }
};

class Frame : public CXTPCommandBarsFrame {
public:
    void PostNcDestroy() override {}
};

void Setup()
{
    static bool done = [] {
        const std::string folder = fuzz::TempFolder("tavrin-fuzz-layout").string();
        tavrin::win::SetUserConfigFolder(folder);
        tavrin::win::ReloadRegistry();
        tavrin::win::SetScreenSize(1024, 768);
        new App; // the application object lives as long as the process
        return true;
    }();
    (void)done;
}

void ClearLayout()
{
    for (const char* suffix : kSections)
        AfxGetApp()->WriteProfileString((std::string(kPrefix) + suffix).c_str(), nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    {
        tavrin::win::RegistryBatch batch;
        ClearLayout();
        for (size_t at = 0; at + 6 <= size; at += 6) {
        const std::string section = std::string(kPrefix) + kSections[data[at] % std::size(kSections)];
        const char* name = kNames[data[at + 1] % std::size(kNames)];
        int32_t value;
        std::memcpy(&value, data + at + 2, sizeof value);
        AfxGetApp()->WriteProfileInt(section.c_str(), name, value);
        }
    }

    CXTPDockState state;
    if (!state.LoadSummary(AfxGetApp(), kPrefix))
        FUZZ_CHECK(state.m_arrBarInfo.empty());

    Frame frame;
    FUZZ_CHECK(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 400)));
    FUZZ_CHECK(frame.InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
    CXTPCommandBars* bars = frame.GetCommandBars();
    const XTPBarPosition positions[] = {xtpBarTop, xtpBarTop, xtpBarLeft};
    for (int i = 0; i < 3; ++i) {
        CXTPToolBar* bar = bars->Add("bar", positions[i]);
        FUZZ_CHECK(bar != nullptr);
        bar->SetBarID(kBarIds[i]);
    }
    frame.RecalcLayout();
    bars->LoadBarState(kPrefix);
    FUZZ_CHECK(bars->GetCount() == 3);
    for (int i = 0; i < bars->GetCount(); ++i) {
        const int position = bars->GetAt(i)->GetPosition();
        FUZZ_CHECK(position == xtpBarTop || position == xtpBarBottom || position == xtpBarLeft ||
                   position == xtpBarRight || position == xtpBarFloating || position == xtpBarNone);
    }
    // What is saved now is a layout the next start takes.
    bars->SaveBarState(kPrefix);
    CXTPDockState again;
    FUZZ_CHECK(again.LoadSummary(AfxGetApp(), kPrefix));
    frame.DestroyWindow();
    return 0;
}
