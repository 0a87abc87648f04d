// GIF decoding against giflib: photo-like GIFs and small animations decoded
// to 24-bit pixels, each side one process over a whole set per round, pinned
// to one core, alternating run by run (the order reversed every other round):
//   tavrin   the image class, file by file: its last frame, so that every
//            frame is decoded and drawn over the ones before; the result
//            expanded to 24-bit pixels through its palette
//   giflib   gif_peer: DGifSlurp of the file, every frame expanded to 24-bit
//            pixels through its colour map
//
// Both sides are also run over no file, for their process start-up (ours
// loads the C++ library and more); the goal is judged on the times less each
// side's start-up, charged to neither.
//
//   gif_bench [--cpu=N] [--wall] [rounds=5] [parent folder=/tmp]
//   gif_bench --decode FRAMES [FILE...]     (our side; FRAMES frames per file)
#include "bench/PhotoSource.h"
#include "bench/Runner.h"
#include "imaging/ImageGif.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The frame to decode is an attribute nothing in the program sets.
class FrameImage : public CImageObj {
public:
    FrameImage() : CImageObj(IMAGE_TYPE_ANY) {}
    void SetFrame(LONG frame) { m_info.frame = frame; }
};

std::string Name(const char* prefix, int i)
{
    return tavrin::bench::NumberedName(prefix, i, ".gif");
}

using tavrin::bench::WritePhoto;

bool Run(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
}

// Our side: the last frame of every file, expanded to 24-bit pixels top row
// first into one buffer of the largest picture, as the peer does.
int Decode(int argc, char** argv)
{
    const int frames = std::atoi(argv[2]);
    if (frames < 1)
        return 1;
    unsigned long long sum = 0;
    // Not zeroed first, as the peer's malloc'd buffer is not.
    std::unique_ptr<BYTE[]> rgb;
    size_t capacity = 0;
    for (int i = 3; i < argc; ++i) {
        FrameImage image;
        image.SetFrame(frames - 1);
        if (!image.Load(argv[i], IMAGE_TYPE_GIF) || image.GetNumFrames() != frames || image.GetBpp() != 8)
            return 1;
        const DWORD width = image.GetWidth(), height = image.GetHeight();
        const RGBQUAD* palette = image.GetPalette();
        const size_t n = static_cast<size_t>(width) * height;
        if (capacity < 3 * n) {
            capacity = 3 * n;
            rgb.reset(new BYTE[capacity]);
        }
        BYTE* out = rgb.get();
        for (DWORD y = 0; y < height; ++y) {
            const BYTE* index = image.GetBits(height - 1 - y);
            for (DWORD x = 0; x < width; ++x, out += 3) {
                const RGBQUAD c = palette[index[x]];
                out[0] = c.rgbRed;
                out[1] = c.rgbGreen;
                out[2] = c.rgbBlue;
            }
        }
        sum += rgb[0] + rgb[3 * (n / 2)] + rgb[3 * n - 1];
    }
    std::printf("%llu\n", sum);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--decode") == 0)
        return Decode(argc, argv);
    int cpu = tavrin::bench::PinBench(argc, argv);
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const tavrin::bench::RunFolder runFolder(argc > 2 ? argv[2] : fs::temp_directory_path().string(), "gif-bench");
    if (!runFolder.Made())
        return 1;
    const fs::path dir = runFolder.Path();
    const int photos = 8, animations = 40;

    std::vector<std::string> photoFiles, animationFiles;
    for (int i = 0; i < photos; ++i) {
        fs::path gif = dir / Name("photo", i);
        fs::path ppm = dir / "photo.ppm";
        WritePhoto(ppm, 1600, 1200, static_cast<unsigned>(i + 1));
        if (!Run("/usr/bin/convert '" + ppm.string() + "' -colors 256 '" + gif.string() + "'")) {
            std::fprintf(stderr, "/usr/bin/convert failed (scripts/setup installs imagemagick)\n");
            return 1;
        }
        photoFiles.push_back(gif.string());
    }
    for (int i = 0; i < animations; ++i) {
        fs::path gif = dir / Name("anim", i);
        std::string cmd = "/usr/bin/convert -delay 10 -size 120x90 plasma:fractal -seed " + std::to_string(i) +
                          " -colors 64 \\( +clone -roll +7+3 \\) \\( +clone -roll +7+3 \\) \\( +clone -roll +7+3 \\)"
                          " -loop 0 '" + gif.string() + "'";
        if (!Run(cmd)) {
            std::fprintf(stderr, "/usr/bin/convert failed\n");
            return 1;
        }
        animationFiles.push_back(gif.string());
    }

    // The animations are small: each process goes over them 5 times, so
    // that their decoding outweighs the noise of process start-up.
    struct Set {
        const char* what;
        int frames;
        std::vector<std::string> files;
        int times;
        std::vector<tavrin::bench::Sample> ours, peer;
    };
    Set sets[] = {{"start-up (no file)", 1, {}, 1, {}, {}},
                  {"photos, 8 of 1600x1200", 1, photoFiles, 1, {}, {}},
                  {"animations, 40 of 4, 5x", 4, animationFiles, 5, {}, {}}};
    for (Set& set : sets) {
        std::vector<std::string> ours = {tavrin::bench::SelfPath(), "--decode", std::to_string(set.frames)};
        std::vector<std::string> peer = {TAVRIN_GIF_PEER};
        for (int i = 0; i < set.times; ++i) {
            ours.insert(ours.end(), set.files.begin(), set.files.end());
            peer.insert(peer.end(), set.files.begin(), set.files.end());
        }
        // Both sides once first: the files in the page cache, and both must
        // read every frame.
        tavrin::bench::RunOptions oursOut, peerOut;
        oursOut.output = (dir / "ours.txt").string();
        peerOut.output = (dir / "peer.txt").string();
        if (!tavrin::bench::Run(ours, oursOut).ok || !tavrin::bench::Run(peer, peerOut).ok) {
            std::fprintf(stderr, "a side failed to decode the %s\n", set.what);
            return 1;
        }
        bool ok = tavrin::bench::Alternate(
            rounds, [&](bool oursNow) { return tavrin::bench::Run(oursNow ? ours : peer); }, set.ours, set.peer);
        if (!ok) {
            std::fprintf(stderr, "a side failed on the %s\n", set.what);
            return 1;
        }
    }
    std::printf("GIF decoding to 24-bit pixels, one process per side, set and round, core %d, %d rounds, medians\n",
                cpu, rounds);
    const Set& start = sets[0];
    tavrin::bench::PrintPair(start.what, "gif_peer (no file)", start.ours, start.peer, 0);
    bool met = true;
    for (const Set& set : sets) {
        if (&set == &start)
            continue;
        tavrin::bench::PrintPair(set.what, "giflib DGifSlurp + colours", set.ours, set.peer, 0);
        met = tavrin::bench::PrintPair("  less start-up", "the same less start-up",
                                       tavrin::bench::LessStartUp(set.ours, start.ours),
                                       tavrin::bench::LessStartUp(set.peer, start.peer), 1.0) &&
              met;
    }
    return met ? 0 : 2;
}
