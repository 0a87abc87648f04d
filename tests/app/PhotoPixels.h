// Flat-coloured test photos and finding them by colour in screenshots.
#pragma once

#include <string>
#include <vector>

namespace tavrin::test {

class XSession;

// Photo n is one flat colour: red and green step by 22 with the units and
// the tens, blue stays 128, so no two photos (nor pure link colours) share it.
unsigned PhotoColour(int n);
// A JPEG of width x height pixels all of that 0xRRGGBB colour.
std::string FlatJpeg(int width, int height, unsigned rgb);
// Within a few steps of the colour (JPEG moves flat colours a little).
bool Near(unsigned c, unsigned rgb);
int CountNear(const std::vector<unsigned>& shot, unsigned rgb);
// The centre of the pixels of that colour (exactly, or near it); false when
// there are too few.
bool CentreOf(const std::vector<unsigned>& shot, int w, unsigned rgb, int* x, int* y, bool exact = true);
// Waits until the window shows photo n's colour over at least minPixels;
// the shot is saved under the name ("-missing" added when it never does).
bool ShowsPhoto(XSession& x, unsigned long window, int n, int minPixels, const std::string& name);

} // namespace tavrin::test
