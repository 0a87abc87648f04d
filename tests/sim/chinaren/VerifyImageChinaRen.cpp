// The verification pictures: "/verifyimg?" and a kind ("lw", "cp", "creg")
// with the request values. Each query shows four digits, kept so that tests
// can read them and later posts can be checked against them.
#include "tests/sim/chinaren/SiteChinaRen.h"

#include "imaging/ImageGif.h"
#include "imaging/ImageMemoryStream.h"
#include "providers/chinaren/site.h"

#include <algorithm>
#include <functional>

namespace tavrin::sim::chinaren {

namespace {

// A 3 x 5 block font, one row of three bits per entry, top row first.
constexpr unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
// Each font cell becomes a kScale by kScale square, and kGap pixels surround the picture and
// separate the digits.
constexpr int kScale = 3;
constexpr int kGap = 4;

// The longest prefix that matches the query wins, and Gif is the default; with the entries "lw"
// and "lwc2", a query starting with "lwc2" gets the answer stored under "lwc2".
PictureAnswer AnswerFor(const Data& data, const std::string& query)
{
    PictureAnswer answer = PictureAnswer::Gif;
    size_t best = 0;
    for (const auto& [prefix, value] : data.pictureAnswers) {
        if (prefix.size() >= best && query.compare(0, prefix.size(), prefix) == 0) {
            best = prefix.size();
            answer = value;
        }
    }
    return answer;
}

} // namespace

// For four digits: 4 + 4*(9+4) = 56 pixels wide; the height is 15 + 8 = 23.
int CodeImageWidth(int n)
{
    return kGap + n * (3 * kScale + kGap);
}

int CodeImageHeight()
{
    return 5 * kScale + 2 * kGap;
}

// The reverse of DrawCode: inked(x, y) is asked, with y counted from the top, about the centre
// pixel of each cell, and the bits collected are matched against the font, giving '?' when no
// digit fits; for the first digit, its middle column and top row are sampled at (8, 5).
std::string ReadCode(int n, const std::function<bool(int, int)>& inked)
{
    std::string code;
    for (int i = 0; i < n; ++i) {
        const int left = kGap + i * (3 * kScale + kGap);
        unsigned char rows[5] = {};
        // The middle of each block.
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (inked(left + column * kScale + kScale / 2, kGap + row * kScale + kScale / 2))
                    rows[row] |= static_cast<unsigned char>(4 >> column);
        char digit = '?';
        for (int d = 0; d < 10; ++d)
            if (std::equal(rows, rows + 5, kDigits[d]))
                digit = static_cast<char>('0' + d);
        code += digit;
    }
    return code;
}

// Palette index 0 is the background and index 1 the ink; the whole picture is cleared before the
// digits are inked, and the result is empty if creating or encoding the image fails.
std::string DrawCode(const std::string& text)
{
    const int width = CodeImageWidth(static_cast<int>(text.size()));
    const int height = CodeImageHeight();
    CImageObj image;
    if (!image.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 1, IMAGE_TYPE_GIF))
        return {};
    image.SetPaletteColor(0, RGBQUAD{0xF0, 0xF8, 0xFF, 0});
    image.SetPaletteColor(1, RGBQUAD{0x80, 0x20, 0x10, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelIndex(x, y, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        // A character that is not a digit is drawn as 0.
        const int digit = text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
        const int left = kGap + static_cast<int>(i) * (3 * kScale + kGap);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (kDigits[digit][row] & (4 >> column))
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx)
                            // The image's rows count from the bottom.
                            image.SetPixelIndex(left + column * kScale + dx,
                                                height - 1 - (kGap + row * kScale + dy), 1);
    }
    CImageGif gif;
    gif.Ghost(&image);
    tavrin::ImageMemoryStream out;
    if (!gif.Encode(out))
        return {};
    return std::string(reinterpret_cast<const char*>(out.Bytes().data()), out.Bytes().size());
}

// Remembered per query; the seed mixes the query's hash with the number of codes already stored,
// so the codes depend on the order of first requests; the digits are the seed's lowest four, in
// reverse, so a seed ending in 1234 gives "4321".
std::string CodeOf(Data& data, const std::string& query)
{
    auto it = data.codes.find(query);
    if (it != data.codes.end())
        return it->second;
    // Stable for a query, different between queries.
    size_t seed = std::hash<std::string>{}(query) ^ data.codes.size();
    std::string code;
    for (int i = 0; i < 4; ++i) {
        code += static_cast<char>('0' + seed % 10);
        seed /= 10;
    }
    data.codes[query] = code;
    return code;
}

// The lock is held only to choose the answer and the code, and drawing happens outside it; the
// code is stored even for the Html and FiveBytes answers, so CodeFor still reports it.
void InstallVerifyImages(Simulator& sim, const StatePtr& state)
{
    sim.Route(tavrin::chinaren::kVerifyHost, "/verifyimg", [state](const Request& request, Response& response) {
        PictureAnswer answer;
        std::string code;
        {
            std::lock_guard<std::mutex> lock(state->lock);
            answer = AnswerFor(state->data, request.query);
            code = CodeOf(state->data, request.query);
        }
        std::string picture = DrawCode(code);
        switch (answer) {
        case PictureAnswer::Html:
            response.Html(Page("错误", "<p>验证码服务暂时不可用</p>"));
            return;
        case PictureAnswer::FiveBytes:
            picture = "GIF89";
            break;
        case PictureAnswer::Gif404:
            // The picture is still sent as the body, with status 404.
            response.status = 404;
            break;
        case PictureAnswer::Gif87:
            // Overwrites the six-byte signature and keeps the rest of the picture.
            picture.replace(0, 6, "GIF87a");
            break;
        case PictureAnswer::Gif:
            break;
        }
        response.SetHeader("Content-Type", "image/gif");
        response.body = picture;
    });
}

} // namespace tavrin::sim::chinaren
