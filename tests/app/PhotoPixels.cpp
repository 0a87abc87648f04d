/*
 * Builds flat-coloured JPEG test photos and finds them again in screenshots by colour. PhotoColour
 * gives each photo number its colour, FlatJpeg encodes it, and Near lets channels drift by JPEG.
 * CountNear, CentreOf and ShowsPhoto all match pixels through that test.
 */
#include "tests/app/PhotoPixels.h"

#include "tests/app/EndToEndChecks.h"

#include "imaging/ImageMemoryStream.h"
#include "imaging/ImageObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tavrin::test {

// For example, n = 23 gives red 30 + 3*22 = 96, green 30 + 2*22 = 74 and blue 128, so 0x604A80.
unsigned PhotoColour(int n) { return (30u + n % 10 * 22u) << 16 | (30u + n / 10 % 11 * 22u) << 8 | 128u; }

std::string FlatJpeg(int width, int height, unsigned rgb)
{
    CImageObj image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, IMAGE_TYPE_JPEG);
    // RGBQUAD holds blue, green, red in that order, so the low byte of 0xRRGGBB goes first.
    const RGBQUAD quad{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>(rgb >> 8 & 0xFF),
                       static_cast<BYTE>(rgb >> 16 & 0xFF), 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, y, quad);
    tavrin::ImageMemoryStream stream;
    EXPECT_TRUE(image.Encode(stream, IMAGE_TYPE_JPEG));
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

bool Near(unsigned c, unsigned rgb)
{
    for (int shift : {0, 8, 16}) {
        // Each of the three channels may differ by at most 8.
        if (std::abs(static_cast<int>(c >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 8)
            return false;
    }
    return true;
}

int CountNear(const std::vector<unsigned>& shot, unsigned rgb)
{
    return static_cast<int>(std::count_if(shot.begin(), shot.end(), [rgb](unsigned c) { return Near(c, rgb); }));
}

bool CentreOf(const std::vector<unsigned>& shot, int w, unsigned rgb, int* x, int* y, bool exact)
{
    long sx = 0, sy = 0, n = 0;
    for (size_t i = 0; i < shot.size(); ++i) {
        if (exact ? shot[i] == rgb : Near(shot[i], rgb)) {
            // The shot is row-major, so i % w is the column and i / w the row.
            sx += static_cast<long>(i % w);
            sy += static_cast<long>(i / w);
            ++n;
        }
    }
    // With fewer than 50 matching pixels, x and y are left untouched.
    if (n < 50)
        return false;
    *x = static_cast<int>(sx / n);
    *y = static_cast<int>(sy / n);
    return true;
}

bool ShowsPhoto(XSession& x, unsigned long window, int n, int minPixels, const std::string& name)
{
    const bool shown = Eventually([&] {
        int w = 0, h = 0;
        return CountNear(x.Capture(window, w, h), PhotoColour(n)) >= minPixels;
    });
    int w = 0, h = 0;
    // The polled captures are not saved, so one more capture stores the shot under the name.
    x.Capture(window, w, h, shown ? name : name + "-missing");
    return shown;
}

} // namespace tavrin::test
