// tavrin_pictures: the program's pictures made at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::pictures {

// Straight-alpha pixels, 0xAARRGGBB, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The smiley strip: 64 pictures of 21 x 21 in table order, side by side, on
// opaque white (the strip's mask colour). Throws std::runtime_error when the
// font cannot be read or lacks a picture.
Image SmileyStrip(const std::string& emojiFont);

// The program's icon at size x size: a class, people before a board. The
// busy variant carries the badge the tray's animation alternates with.
Image ProgramIcon(int size, bool busy);

// Files in the formats the resource compiler reads; false when one cannot be written.
bool WriteBitmap24(const std::string& path, const Image& image);
bool WriteIcon(const std::string& path, const std::vector<Image>& sizes);

} // namespace tavrin::pictures
