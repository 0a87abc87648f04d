// The smileys are the colour pictures of the Noto Color Emoji font (Debian's
// fonts-noto-color-emoji, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"),
// Copyright 2013-2017 Google Inc., licensed under the SIL Open Font License,
// Version 1.1. Each picture is the font's colour bitmap of one character,
// read with FreeType, shrunk by area to 21 x 21 and laid on white.
#include "tools/pictures/Pictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrin::pictures {

namespace {

constexpr int kCell = 21;

// The character shown for each code, in table order.
const char32_t kSmileys[64] = {
    0x1F642, // :)        slightly smiling
    0x1F635, // #_#       dizzy
    0x1F913, // 8*)       glasses
    0x1F604, // :D        grinning
    0x1F60A, // :">       blushing smile
    0x1F61B, // :P        tongue out
    0x1F60E, // B_)       sunglasses
    0x1F612, // B_I       unamused
    0x1F609, // ^_*       wink
    0x1F633, // :$        flushed
    0x1F610, // :|        neutral
    0x1F641, // :(        frowning
    0x1F622, // :.(       a tear
    0x1F62D, // :_(       crying loudly
    0x1F620, // >:(       angry
    0x1F631, // :V        screaming
    0x1F929, // *_*       star-struck
    0x1F60F, // :^        smirking
    0x1F914, // :?        thinking
    0x1F632, // :!        astonished
    0x1F611, // =:|       expressionless
    0x1F616, // :%        confounded
    0x1F62E, // :O        open mouth
    0x1F910, // :X        zipped mouth
    0x1F62A, // |-)       sleepy
    0x1F634, // :Z        sleeping
    0x1F60B, // :9        savouring food
    0x1F92E, // :T        being sick
    0x1F618, // :-*       blowing a kiss
    0x1F61C, // *_/       winking with tongue
    0x1F92C, // :#|       swearing
    0x1F608, // :69       grinning imp
    0x1F606, // //shuang  laughing
    0x1F4AA, // //qiang   strong arm
    0x1F920, // //ku      cool hat
    0x1F44F, // //zan     applause
    0x02764, // //heart   heart
    0x1F494, // //break   broken heart
    0x1F339, // //F       rose
    0x1F940, // //W       wilted flower
    0x02709, // //mail    envelope
    0x1F44D, // //strong  thumbs up
    0x1F44E, // //weak    thumbs down
    0x1F91D, // //share   handshake
    0x0260E, // //phone   telephone
    0x1F4F1, // //mobile  mobile phone
    0x1F48B, // //kiss    lips
    0x0270C, // //V       victory hand
    0x02600, // //sun     sun
    0x1F319, // //moon    crescent moon
    0x02B50, // //star    star
    0x02757, // (!)       exclamation mark
    0x1F4FA, // //TV      television
    0x023F0, // //clock   alarm clock
    0x1F381, // //gift    gift
    0x1F4B0, // //cash    money bag
    0x02615, // //coffee  hot drink
    0x1F35A, // //rice    bowl of rice
    0x1F349, // //watermelon
    0x1F345, // //tomato
    0x1F48A, // //pill
    0x1F437, // //pig     pig face
    0x026BD, // //football
    0x1F4A9, // //shit
};

// Premultiplied picture in floating point, for the area shrink.
struct Premultiplied {
    int width = 0, height = 0;
    std::vector<float> bgra;
};

Premultiplied Glyph(FT_Face face, char32_t character)
{
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0)
        throw std::runtime_error("the emoji font has no picture for U+" + std::to_string(unsigned(character)));
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || !bitmap.width || !bitmap.rows)
        throw std::runtime_error("the emoji font's picture is not in colour");
    Premultiplied out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.bgra.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width * 4; ++x)
            out.bgra[static_cast<size_t>(y) * out.width * 4 + x] = row[x] / 255.0f;
    }
    return out;
}

// Shrinks the picture by area into a cell x cell square, centred and keeping
// its proportions, and lays it on white. Pixels that nothing covers stay
// pure white (the mask colour); covered ones never become pure white.
void Shrink(const Premultiplied& source, Image& strip, int cellLeft)
{
    const float scale = float(kCell) / float(std::max(source.width, source.height));
    const float offsetX = (kCell - source.width * scale) / 2, offsetY = (kCell - source.height * scale) / 2;
    for (int dy = 0; dy < kCell; ++dy)
        for (int dx = 0; dx < kCell; ++dx) {
            // The target pixel's square in source pixels.
            const float x0 = (dx - offsetX) / scale, x1 = (dx + 1 - offsetX) / scale;
            const float y0 = (dy - offsetY) / scale, y1 = (dy + 1 - offsetY) / scale;
            float sum[4] = {0, 0, 0, 0};
            float area = 0;
            for (int sy = std::max(0, int(std::floor(y0))); sy < std::min(source.height, int(std::ceil(y1))); ++sy) {
                const float wy = std::min(y1, float(sy + 1)) - std::max(y0, float(sy));
                for (int sx = std::max(0, int(std::floor(x0))); sx < std::min(source.width, int(std::ceil(x1)));
                     ++sx) {
                    const float w = wy * (std::min(x1, float(sx + 1)) - std::max(x0, float(sx)));
                    const float* p = &source.bgra[(static_cast<size_t>(sy) * source.width + sx) * 4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * w;
                    area += w;
                }
            }
            const float whole = (x1 - x0) * (y1 - y0);
            uint32_t pixel = 0xFFFFFFFF;
            if (area > 0 && sum[3] / whole > 1.0f / 255) {
                uint32_t channels[3];
                for (int c = 0; c < 3; ++c) {
                    const float v = sum[c] / whole + (1 - sum[3] / whole); // over white
                    channels[c] = static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                }
                pixel = 0xFF000000u | (channels[2] << 16) | (channels[1] << 8) | channels[0];
                if (pixel == 0xFFFFFFFF)
                    pixel = 0xFFFEFEFE;
            }
            strip.pixels[static_cast<size_t>(dy) * strip.width + cellLeft + dx] = pixel;
        }
}

} // namespace

Image SmileyStrip(const std::string& emojiFont)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("FreeType does not start");
    FT_Face face = nullptr;
    struct Release {
        FT_Library& library;
        FT_Face& face;
        ~Release()
        {
            if (face)
                FT_Done_Face(face);
            FT_Done_FreeType(library);
        }
    } release{library, face};
    if (FT_New_Face(library, emojiFont.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot read " + emojiFont);
    // The colour pictures come in fixed sizes: the largest gives the best shrink.
    if (!FT_HAS_COLOR(face) || face->num_fixed_sizes < 1)
        throw std::runtime_error(emojiFont + " has no colour pictures");
    int largest = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].height > face->available_sizes[largest].height)
            largest = i;
    if (FT_Select_Size(face, largest) != 0)
        throw std::runtime_error("cannot select the pictures' size in " + emojiFont);
    Image strip;
    strip.width = kCell * 64;
    strip.height = kCell;
    strip.pixels.assign(static_cast<size_t>(strip.width) * strip.height, 0xFFFFFFFF);
    for (int i = 0; i < 64; ++i)
        Shrink(Glyph(face, kSmileys[i]), strip, i * kCell);
    return strip;
}

} // namespace tavrin::pictures
