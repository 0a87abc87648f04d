/*
 * Helpers for the end-to-end tests of the program: they find text in window captures by trying
 * several fonts, inks and backgrounds, set up simulated sites and accounts, and drive menus and
 * popups by comparing captures taken before and after input. Most waits poll captures 100 ms apart
 * and save a named screenshot, with "-missing" added on failure. MenuKey builds on MenuBarRows and
 * MenuState, and MenuKeys on MenuKey; StoredMessagesXml writes stored messages as XML.
 */
#include "tests/app/ProgramEndToEnd.h"

#include "tests/app/EndToEndChecks.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PanesTop.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Demo.h"
#include "toolkit/controls/common/XTColorManager.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace tavrin::test {

// Backgrounds are the shot's six most frequent colours plus the system highlight. Fonts are the
// default GUI font and 宋体 at -12 and 12, each at the asked weight. Inks are either those same
// colours (commonInks) or a fixed set: black, highlight text, grey text and colour 49 of the
// colour manager. It returns at the first font that finds the text.
bool ShowsTextIn(const std::vector<unsigned>& shot, int w, int h, const char* text, bool bold, int* x, int* y,
                 bool commonInks)
{
    // How many pixels hold each exact value, so the most used colours can be taken as backgrounds.
    std::map<unsigned, int> counts;
    for (unsigned pixel : shot)
        ++counts[pixel];
    std::vector<std::pair<int, unsigned>> common;
    for (const auto& [colour, count] : counts)
        common.emplace_back(count, colour);
    // Reverse iterators sort by count from high to low; equal counts fall back to the higher
    // colour value first.
    std::sort(common.rbegin(), common.rend());
    if (common.size() > 6)
        common.resize(6);
    // A selected row.
    common.emplace_back(0, static_cast<unsigned>(::GetSysColor(COLOR_HIGHLIGHT)));
    LOGFONT faces[3] = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof faces[0], &faces[0]);
    // A negative lfHeight asks for a 12-pixel character height, a positive one for a 12-pixel
    // cell, so both ways the text may be sized are tried.
    for (int i : {1, 2}) {
        faces[i].lfHeight = i == 1 ? -12 : 12;
        faces[i].lfCharSet = 134;
        std::snprintf(faces[i].lfFaceName, LF_FACESIZE, "%s", "宋体");
    }
    for (LOGFONT lf : faces) {
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        HFONT font = ::CreateFontIndirectA(&lf);
        bool found = false;
        // The highlight comes as a colour reference, the shot's colours as 0xRRGGBB.
        auto reference = [](int count, unsigned rgb) {
            // Count 0 marks only the highlight entry, which is already a COLORREF; shot colours
            // are converted, e.g. 0x2060C0 becomes RGB(0x20, 0x60, 0xC0). Counts from the shot are
            // at least 1, so they are always converted.
            return count == 0 ? rgb : RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        };
        std::vector<COLORREF> inks;
        if (commonInks) {
            for (const auto& [count, rgb] : common)
                inks.push_back(reference(count, rgb));
        } else {
            inks = {RGB(0, 0, 0), ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_GRAYTEXT),
                    XTGetColorManager()->GetColor(49)};
        }
        // An ink equal to the background is skipped, since such text cannot be seen. The || stops
        // further searches after a hit, so x and y keep the first match.
        for (const auto& [count, rgb] : common) {
            const COLORREF back = reference(count, rgb);
            for (COLORREF ink : inks)
                found = found || (ink != back && FindText(shot, w, h, text, font, ink, back, x, y));
        }
        ::DeleteObject(font);
        if (found)
            return true;
    }
    return false;
}

// Searches only rows y0 to y1-1. The bounds are clamped, so an inverted or out-of-range band
// becomes empty instead of reading past the shot.
bool ShowsText(const std::vector<unsigned>& shot, int w, int h, const char* text, bool bold, int y0, int y1, int* x,
               int* y)
{
    y0 = std::clamp(y0, 0, h);
    y1 = std::clamp(y1, y0, h);
    const std::vector<unsigned> band(shot.begin() + static_cast<std::ptrdiff_t>(y0) * w,
                                     shot.begin() + static_cast<std::ptrdiff_t>(y1) * w);
    if (!ShowsTextIn(band, w, y1 - y0, text, bold, x, y))
        return false;
    // Only y needs shifting back to the whole shot: the band keeps full rows, so x is already
    // right.
    if (y)
        *y += y0;
    return true;
}

// An empty anchor drawn as a 60x30 block in one colour; %06x gives e.g. "#2060c0" for 0x2060C0.
// snprintf cuts an overlong href at 255 characters.
std::string LinkBlock(const char* href, unsigned rgb)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "<a href=\"%s\" style=\"display:inline-block;width:60px;height:30px;margin:4px;background:#%06x\"></a>",
                  href, rgb);
    return text;
}

// A failed ASSERT here ends only this function, with a fatal failure that the caller sees.
void ProgramEndToEnd::UseDemoSite(const char* custoName, const char* secondClassName)
{
    tavrin::sim::p5460::Install(m_sim);
    tavrin::sim::SeedDemo(m_sim);
    ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", custoName, nullptr, secondClassName));
}

// The edit, when given, is applied after the demo data, so it can change or replace what was
// seeded.
void ProgramEndToEnd::UseChinaRenSite(const std::function<void(tavrin::sim::chinaren::Data&)>& edit,
                                      bool bothClasses)
{
    m_chinaRen = std::make_unique<tavrin::sim::chinaren::Site>(m_sim);
    tavrin::sim::chinaren::SeedDemo(*m_chinaRen);
    if (edit)
        m_chinaRen->Edit(edit);
    ASSERT_TRUE(PrepareChinaRenAccount(m_folder.Path(), "crdemo", "crdemo", "demo", bothClasses));
}

bool ProgramEndToEnd::WaitForSplashGone(unsigned long window) { return tavrin::test::WaitForSplashGone(m_x, window); }

// Up to 50 tries, about five seconds. y0 and y1 are counted from the panes' top, and an empty
// capture counts that top as 0.
bool ProgramEndToEnd::WaitForText(unsigned long window, const char* text, bool bold, int y0, int y1,
                                  const std::string& shotName, int* x, int* y)
{
    for (int i = 0; i < 50; ++i) {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
        if (ShowsText(shot, w, h, text, bold, top + y0, top + y1, x, y)) {
            m_x.Capture(window, w, h, shotName);
            return true;
        }
        usleep(100000);
    }
    int w = 0, h = 0;
    m_x.Capture(window, w, h, shotName + "-missing");
    return false;
}

bool ProgramEndToEnd::ClickMenuItem(unsigned long window, const char* title, const char* item,
                                    const std::string& shotName, bool* greyed)
{
    int w = 0, h = 0;
    const std::vector<unsigned> shot = m_x.CapturePainted(window, w, h);
    // The menu bar lies above the toolbars.
    int tx = 0, ty = 0;
    // The title is sought only above the panes, where the menu bar is.
    if (shot.empty() || !ShowsText(shot, w, h, title, false, 0, PanesTop(shot, w, h), &tx, &ty))
        return false;
    // Only changes below the title's row count as the popup, so the title's own highlight is not
    // taken for the menu.
    return PopupItem(window, tx + 6, ty + 6, 1, ty + 12, item, shotName, true, greyed);
}

// Clicks at x,y with the given button, then takes the box of every pixel that changed at or below
// row `below` as the popup. A box 40 pixels wide spans right-left = 39 and is passed over, like
// anything narrower or shorter. Clicks the item only when choose is set.
bool ProgramEndToEnd::PopupItem(unsigned long window, int x, int y, unsigned button, int below, const char* item,
                                const std::string& shotName, bool choose, bool* greyed)
{
    int w = 0, h = 0;
    const std::vector<unsigned> before = m_x.CapturePainted(window, w, h);
    if (before.empty())
        return false;
    m_x.Click(window, x, y, button);
    // The popup: the box of the pixels that changed.
    for (int i = 0; i < 50; ++i) {
        usleep(100000);
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        // A capture of another size cannot be compared pixel by pixel, so that try is skipped.
        if (shot.size() != before.size())
            continue;
        int left = w, top = h, right = -1, bottom = -1;
        for (int py = std::max(below, 0); py < h; ++py)
            for (int px = 0; px < w; ++px)
                if (shot[static_cast<size_t>(py) * w + px] != before[static_cast<size_t>(py) * w + px]) {
                    left = std::min(left, px);
                    top = std::min(top, py);
                    right = std::max(right, px);
                    bottom = std::max(bottom, py);
                }
        if (right - left < 40 || bottom - top < 40)
            continue;
        const int bw = right - left + 1, bh = bottom - top + 1;
        std::vector<unsigned> popup(static_cast<size_t>(bw) * bh);
        for (int py = 0; py < bh; ++py)
            std::copy_n(shot.begin() + static_cast<std::ptrdiff_t>(top + py) * w + left, bw,
                        popup.begin() + static_cast<std::ptrdiff_t>(py) * bw);
        int ix = 0, iy = 0;
        const bool plain = ShowsTextIn(popup, bw, bh, item, false, &ix, &iy);
        // A disabled item: in one of the popup's own greys.
        if (!plain && !(greyed && ShowsTextIn(popup, bw, bh, item, false, &ix, &iy, true)))
            continue;
        if (greyed)
            *greyed = !plain;
        m_x.Capture(window, w, h, shotName);
        // The item's place in the box is moved back into window coordinates, plus 6 pixels to land
        // inside the text.
        if (choose)
            m_x.Click(window, left + ix + 6, top + iy + 6);
        return true;
    }
    m_x.Capture(window, w, h, shotName + "-missing");
    // Escape dismisses whatever menu did open.
    m_x.Key("Escape");
    return false;
}

// Counts pixels exactly equal to colour, up to 100 tries, until done accepts the count. The last
// count is returned even if done never held, and a painted screenshot is always saved.
int ProgramEndToEnd::CountWhen(unsigned long window, unsigned colour, const std::function<bool(int)>& done,
                               const std::string& name)
{
    int count = 0;
    for (int i = 0; i < 100; ++i) {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        count = static_cast<int>(std::count(shot.begin(), shot.end(), colour));
        if (done(count))
            break;
        usleep(100000);
    }
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, name);
    return count;
}

bool ProgramEndToEnd::ClickClass(unsigned long window, const char* name)
{
    // Bold while it holds unread items.
    for (int i = 0; i < 50; ++i) {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
        int x = 0, y = 0;
        // Bold is tried first, as an unread class shows it, then normal, within 80 rows below the
        // panes' top.
        for (bool bold : {true, false})
            if (ShowsText(shot, w, h, name, bold, top, top + 80, &x, &y)) {
                m_x.Click(window, x + 10, y + 6);
                return true;
            }
        usleep(100000);
    }
    int w = 0, h = 0;
    m_x.Capture(window, w, h, "app-tree-class-missing");
    return false;
}

// By default every row above the panes; when 帮助 is found, only 6 rows above to 18 below it, so a
// highlighted title elsewhere can still change the state.
void ProgramEndToEnd::MenuBarRows(unsigned long window, int& y0, int& y1)
{
    int w = 0, h = 0;
    const std::vector<unsigned> shot = m_x.Capture(window, w, h);
    y0 = 0;
    y1 = shot.empty() ? 0 : PanesTop(shot, w, h);
    // The last title, never the selected one here; else every bar.
    int x = 0, y = 0;
    if (ShowsText(shot, w, h, "帮助", false, 0, y1, &x, &y)) {
        y0 = std::max(0, y - 6);
        y1 = std::min(y1, y + 18);
    }
}

// A picture of the menus: the menu bar rows, then for each popup its id, size and pixels.
// Comparing two of them with == shows whether anything changed. The rows are left out when the
// capture has fewer than y1 rows.
std::vector<unsigned> ProgramEndToEnd::MenuState(unsigned long window, int y0, int y1)
{
    int w = 0, h = 0;
    const std::vector<unsigned> shot = m_x.Capture(window, w, h);
    std::vector<unsigned> state;
    if (static_cast<int>(shot.size()) >= y1 * w)
        state.assign(shot.begin() + static_cast<std::ptrdiff_t>(y0) * w,
                     shot.begin() + static_cast<std::ptrdiff_t>(y1) * w);
    for (unsigned long popup : m_x.Popups()) {
        int pw = 0, ph = 0;
        const std::vector<unsigned> pixels = m_x.Capture(popup, pw, ph);
        state.push_back(static_cast<unsigned>(popup));
        state.push_back(static_cast<unsigned>(pw));
        state.push_back(static_cast<unsigned>(ph));
        state.insert(state.end(), pixels.begin(), pixels.end());
    }
    return state;
}

bool ProgramEndToEnd::MenuKey(unsigned long window, const char* key)
{
    int y0 = 0, y1 = 0;
    MenuBarRows(window, y0, y1);
    // From a settled picture: a menu still painting is no effect of the key.
    std::vector<unsigned> before = MenuState(window, y0, y1);
    // Waits up to 5 tries for two captures in a row to match.
    Eventually(
        [&] {
            std::vector<unsigned> now = MenuState(window, y0, y1);
            const bool settled = now == before;
            before = std::move(now);
            return settled;
        },
        5);
    m_x.Key(key);
    // Any change within 10 tries counts as the key's effect; a key with no visible effect gives
    // false.
    if (Eventually([&] { return MenuState(window, y0, y1) != before; }, 10))
        return true;
    int w = 0, h = 0;
    m_x.Capture(window, w, h, std::string("menu-key-") + key + "-missing");
    return false;
}

bool ProgramEndToEnd::MenuKeys(unsigned long window, std::initializer_list<const char*> keys)
{
    // F10 opens the menu bar first; the keys stop at the first one that changes nothing.
    if (!MenuKey(window, "F10"))
        return false;
    for (const char* key : keys)
        if (!MenuKey(window, key))
            return false;
    return true;
}

bool ProgramEndToEnd::WaitForTreeSelection(unsigned long window, const char* label)
{
    LOGFONT lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    const bool selected = Eventually(
        [&] {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            if (shot.empty())
                return false;
            // The tree's rows below the bars.
            const int top = PanesTop(shot, w, h), bottom = std::min(h, top + 160);
            const std::vector<unsigned> band(shot.begin() + static_cast<std::ptrdiff_t>(top) * w,
                                             shot.begin() + static_cast<std::ptrdiff_t>(bottom) * w);
            // Highlighted while the tree has the focus, on the face colour
            // once a class's selection has sent the focus on.
            bool found = false;
            for (int weight : {FW_NORMAL, FW_BOLD}) {
                lf.lfWeight = weight;
                HFONT font = ::CreateFontIndirectA(&lf);
                for (const auto& [ink, back] : {std::pair{COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
                                                std::pair{COLOR_WINDOWTEXT, COLOR_BTNFACE}})
                    found = found || FindText(band, w, bottom - top, label, font, ::GetSysColor(ink),
                                              ::GetSysColor(back));
                ::DeleteObject(font);
            }
            return found;
        },
        10);
    // The screenshot is saved only when the selection was not found.
    if (!selected) {
        int w = 0, h = 0;
        m_x.Capture(window, w, h, "tree-selection-missing");
    }
    return selected;
}

// custo_id counts down from the number of messages, so for three messages the items get 3, 2, 1 in
// order. Text goes in unescaped; only content sits in CDATA. reply_number is the number of
// replies.
std::string StoredMessagesXml(const std::vector<tavrin::sim::Message>& messages, bool read)
{
    std::string xml = "<message>\n";
    int custo = static_cast<int>(messages.size());
    for (const auto& m : messages) {
        xml += "\t<item custo_id=\"" + std::to_string(custo--) + "\" id=\"" + m.id + "\" read=\"" +
               (read ? "1" : "0") + "\">\n\t\t<title>" + m.title + "</title>\n\t\t<time>" + m.time +
               "</time>\n\t\t<user>" + m.user + "</user>\n\t\t<content><![CDATA[" + m.content +
               "]]></content>\n\t\t<reply_number>" + std::to_string(m.replies.size()) +
               "</reply_number>\n\t</item>\n";
    }
    return xml + "</message>\n";
}

} // namespace tavrin::test
