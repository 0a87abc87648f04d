// Generated landscapes for the showcase albums: sky, sun, two ranges of
// hills and a lake that mirrors them, with a little grain, so thumbnails
// and the viewer show a picture rather than a test pattern.
#include "tests/sim/Showcase.h"

#include "imaging/ImageMemoryStream.h"
#include "imaging/ImageObj.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace tavrin::sim {

namespace {

// Colours are 0 to 255 per channel. sunX is a fraction of the width and sunY a fraction of the
// height from the top.
struct Palette {
    float skyTop[3], skyLow[3], sun[3], far[3], near[3], water[3];
    float sunX, sunY;
};

// Draw picks a palette by scene modulo the four entries, so scene 5 looks like scene 1.
const Palette kScenes[] = {
    {{40, 60, 140}, {250, 160, 90}, {255, 230, 160}, {110, 80, 120}, {50, 40, 60}, {70, 60, 110}, 0.7f, 0.42f},
    {{70, 130, 220}, {190, 220, 245}, {255, 255, 230}, {90, 140, 110}, {40, 100, 50}, {60, 120, 160}, 0.25f, 0.18f},
    {{120, 150, 200}, {230, 235, 245}, {255, 250, 240}, {210, 215, 230}, {150, 160, 180}, {130, 150, 180}, 0.8f, 0.2f},
    {{20, 90, 180}, {150, 200, 240}, {255, 255, 240}, {120, 150, 170}, {200, 180, 130}, {20, 110, 150}, 0.5f, 0.15f},
};

float Mix(float a, float b, float t) { return a + (b - a) * t; }

// The three sine weights add up to 1, so the ridge stays within base ± height. For example, base
// 0.45 and height 0.08 give 0.37 to 0.53. Pixels with a larger mv lie below the ridge line.
float Ridge(float x, float seed, float base, float height)
{
    return base - height * (0.5f * std::sin(x * 6.3f + seed) + 0.3f * std::sin(x * 17.0f + seed * 2.1f) +
                            0.2f * std::sin(x * 41.0f + seed * 3.7f));
}

std::string Draw(int scene, int width, int height)
{
    const Palette& p = kScenes[scene % (sizeof kScenes / sizeof kScenes[0])];
    const float seed = 1.3f * static_cast<float>(scene);
    CImageObj image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, IMAGE_TYPE_JPEG);
    const float horizon = 0.62f;
    // The grain sequence is seeded by scene, so the same scene always gets the same noise.
    unsigned grain = 12345u + static_cast<unsigned>(scene);
    for (int y = 0; y < height; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            // Below the horizon the lake mirrors the land, darker.
            const bool lake = v > horizon;
            // Lake rows are mirrored about the horizon. At v 0.70, mv is 0.54, so the pixel copies
            // the land 0.08 above the horizon.
            const float mv = lake ? 2 * horizon - v : v;
            float c[3];
            // t runs from 0 at the top of the sky to 1 at the horizon.
            const float t = std::clamp(mv / horizon, 0.0f, 1.0f);
            for (int i = 0; i < 3; ++i)
                c[i] = Mix(p.skyTop[i], p.skyLow[i], t);
            // dx is scaled by width over height, 1.333 at 1600×1200, so the glow is round rather
            // than stretched.
            const float dx = (u - p.sunX) * static_cast<float>(width) / static_cast<float>(height), dy = mv - p.sunY;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Inside a radius of 0.06 the pixel is pure sun. Beyond it the glow fades to zero at
            // 0.35; for example, d 0.2 gives 0.18.
            const float glow = d < 0.06f ? 1.0f : std::max(0.0f, 0.35f - d) * 1.2f;
            for (int i = 0; i < 3; ++i)
                c[i] = Mix(c[i], p.sun[i], std::min(glow, 1.0f));
            if (mv > Ridge(u, seed, 0.45f, 0.08f))
                for (int i = 0; i < 3; ++i)
                    c[i] = Mix(p.far[i], p.skyLow[i], 0.25f);
            if (mv > Ridge(u, seed + 5, 0.56f, 0.05f))
                for (int i = 0; i < 3; ++i)
                    c[i] = Mix(p.near[i], p.far[i], (horizon - mv) * 3);
            if (lake)
                for (int i = 0; i < 3; ++i)
                    c[i] = Mix(c[i], p.water[i], 0.45f + 0.1f * std::sin(v * 400.0f + u * 9.0f));
            grain = grain * 1103515245u + 12345u;
            // Bits 16 to 19 of the sequence give 0 to 15, which shifts every channel by -7.5 to
            // +7.5.
            const float n = static_cast<float>((grain >> 16) & 15) - 7.5f;
            BYTE rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = static_cast<BYTE>(std::clamp(c[i] + n, 0.0f, 255.0f));
            // Rows are written bottom-up. RGBQUAD takes blue, green, red in that order.
            image.SetPixelColor(x, height - 1 - y, RGBQUAD{rgb[2], rgb[1], rgb[0], 0});
        }
    }
    ImageMemoryStream stream;
    // An encoding failure gives an empty string.
    if (!image.Encode(stream, IMAGE_TYPE_JPEG))
        return {};
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

} // namespace

std::string ShowcasePicture(int scene, int width, int height)
{
    // The lock is held during Draw as well, so concurrent callers wait rather than draw the same
    // picture twice.
    static std::mutex lock;
    static std::map<std::tuple<int, int, int>, std::string> made;
    std::lock_guard<std::mutex> hold(lock);
    // Keys use scene modulo 4 like Draw does. An entry left empty, for example after a failed
    // encode, is drawn again on the next call.
    std::string& bytes = made[{scene % 4, width, height}];
    if (bytes.empty())
        bytes = Draw(scene % 4, width, height);
    return bytes;
}

} // namespace tavrin::sim
