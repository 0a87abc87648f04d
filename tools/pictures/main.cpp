// tavrin_pictures: makes the program's pictures at build time.
//   tavrin_pictures EMOJI_FONT OUTPUT_FOLDER
// writes smileys.bmp (from the colour emoji font), tavrin.ico and
// tray_busy.ico (drawn by code) into the folder.
#include "tools/pictures/Pictures.h"

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tavrin_pictures EMOJI_FONT OUTPUT_FOLDER\n";
        return 2;
    }
    using namespace tavrin::pictures;
    const std::string folder = argv[2];
    try {
        if (!WriteBitmap24(folder + "/smileys.bmp", SmileyStrip(argv[1])))
            throw std::runtime_error("cannot write " + folder + "/smileys.bmp");
        // The sizes desktops ask for: menus and trays, title bars, task
        // switchers and launchers.
        for (bool busy : {false, true}) {
            std::vector<Image> sizes;
            for (int size : {16, 20, 22, 24, 32, 48, 64, 128})
                sizes.push_back(ProgramIcon(size, busy));
            const std::string name = folder + (busy ? "/tray_busy.ico" : "/tavrin.ico");
            if (!WriteIcon(name, sizes))
                throw std::runtime_error("cannot write " + name);
        }
    } catch (const std::exception& e) {
        std::cerr << "tavrin_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
