// The program's icon, drawn here at every size it ships in: three classmates
// before their class's blackboard. Shapes are tested at 8 x 8 points a
// pixel, so every size has smooth edges; the outlines keep one pixel at
// least, so the small sizes stay readable.
#include "tools/pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tavrin::pictures {

namespace {

using Shape = std::function<bool(double x, double y)>;

constexpr int kSamples = 8;

Shape Circle(double cx, double cy, double r)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; };
}

Shape RoundRect(double left, double top, double right, double bottom, double r)
{
    return [=](double x, double y) {
        if (x < left || x > right || y < top || y > bottom)
            return false;
        const double dx = std::max({left + r - x, 0.0, x - (right - r)});
        const double dy = std::max({top + r - y, 0.0, y - (bottom - r)});
        return dx * dx + dy * dy <= r * r;
    };
}

class Canvas {
public:
    explicit Canvas(int size) : m_size(size), m_pixels(static_cast<size_t>(size) * size, 0) {}

    // Paints the colour (0xRRGGBB) where the shape covers, blended by coverage.
    void Fill(const Shape& shape, uint32_t rgb, double opacity = 1.0)
    {
        for (int py = 0; py < m_size; ++py)
            for (int px = 0; px < m_size; ++px) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += shape((px + (sx + 0.5) / kSamples) / m_size, (py + (sy + 0.5) / kSamples) / m_size);
                if (hits)
                    Over(m_pixels[static_cast<size_t>(py) * m_size + px], rgb,
                         opacity * hits / (kSamples * kSamples));
            }
    }

    // A shape with an outline of the given width (in pixels at least one).
    void Outlined(const std::function<Shape(double grow)>& shape, uint32_t fill, uint32_t line)
    {
        const double grow = std::max(0.035, 1.0 / m_size);
        Fill(shape(grow), line);
        Fill(shape(0), fill);
    }

    double Pixel() const { return 1.0 / m_size; }

    Image Take() { return Image{m_size, m_size, std::move(m_pixels)}; }

private:
    // Straight-alpha "over" of an opaque colour at this coverage.
    static void Over(uint32_t& dst, uint32_t rgb, double a)
    {
        const double da = (dst >> 24) / 255.0;
        const double oa = a + da * (1 - a);
        if (oa <= 0)
            return;
        uint32_t out = static_cast<uint32_t>(std::lround(oa * 255)) << 24;
        for (int shift : {16, 8, 0}) {
            const double s = ((rgb >> shift) & 0xFF), d = ((dst >> shift) & 0xFF);
            out |= static_cast<uint32_t>(std::lround((s * a + d * da * (1 - a)) / oa)) << shift;
        }
        dst = out;
    }

    int m_size;
    std::vector<uint32_t> m_pixels;
};

struct Person {
    double x, headY, headR, bodyY, bodyRx, bodyRy;
    uint32_t clothes, hair;
};

void DrawPerson(Canvas& canvas, const Person& p)
{
    const uint32_t line = 0x2B2522;
    canvas.Outlined(
        [&](double g) {
            const Shape body = Ellipse(p.x, p.bodyY, p.bodyRx + g, p.bodyRy + g);
            return Shape([body](double x, double y) { return y <= 1.0 && body(x, y); });
        },
        p.clothes, line);
    canvas.Outlined([&](double g) { return Circle(p.x, p.headY, p.headR + g); }, 0xF6C89A, line);
    // Hair: the top of the head.
    const Shape head = Circle(p.x, p.headY, p.headR);
    const double hairline = p.headY - p.headR * 0.25;
    canvas.Fill([head, hairline](double x, double y) { return y <= hairline && head(x, y); }, p.hair);
    // Eyes once they are more than a speck.
    if (canvas.Pixel() <= 1.0 / 48)
        for (double side : {-1.0, 1.0})
            canvas.Fill(Circle(p.x + side * p.headR * 0.38, p.headY + p.headR * 0.15, p.headR * 0.12), line);
}

} // namespace

Image ProgramIcon(int size, bool busy)
{
    Canvas canvas(size);
    // The blackboard in its wooden frame, with a line or two of chalk.
    canvas.Outlined([](double g) { return RoundRect(0.04 - g, 0.04 - g, 0.96 + g, 0.58 + g, 0.06); }, 0x9A6230,
                    0x4A2E14);
    const double frame = std::max(0.05, 1.5 * canvas.Pixel());
    canvas.Fill(RoundRect(0.04 + frame, 0.04 + frame, 0.96 - frame, 0.58 - frame, 0.03), 0x2F7A4A);
    if (size >= 32) {
        canvas.Fill(RoundRect(0.17, 0.15, 0.50, 0.18, 0.015), 0xE6EEE6, 0.9);
        canvas.Fill(RoundRect(0.17, 0.24, 0.38, 0.27, 0.015), 0xE6EEE6, 0.9);
    }
    // Three classmates, the middle one in front.
    DrawPerson(canvas, {0.23, 0.57, 0.115, 1.00, 0.20, 0.26, 0x2F6FD6, 0x3B2A1E});
    DrawPerson(canvas, {0.77, 0.57, 0.115, 1.00, 0.20, 0.26, 0xD8432F, 0x7A4A20});
    DrawPerson(canvas, {0.50, 0.64, 0.135, 1.08, 0.25, 0.30, 0xF0A020, 0x2A1E16});
    if (busy) {
        // The update badge: an orange disc with a white ring, low at the right.
        canvas.Fill(Circle(0.78, 0.78, 0.21), 0xFFFFFF);
        canvas.Fill(Circle(0.78, 0.78, 0.21 - std::max(0.035, canvas.Pixel())), 0xF08C00);
        if (size >= 24) {
            const Shape outer = Circle(0.78, 0.78, 0.115), inner = Circle(0.78, 0.78, 0.065);
            // A ring open at the upper right, its end an arrow's head.
            canvas.Fill(
                [outer, inner](double x, double y) {
                    return outer(x, y) && !inner(x, y) && !(x > 0.78 && y < 0.78);
                },
                0xFFFFFF);
            canvas.Fill(
                [](double x, double y) {
                    // Triangle (0.78, 0.62) - (0.87, 0.69) - (0.78, 0.76).
                    return x >= 0.78 && std::abs(y - 0.69) <= 0.07 * (1 - (x - 0.78) / 0.09);
                },
                0xFFFFFF);
        }
    }
    return canvas.Take();
}

} // namespace tavrin::pictures
