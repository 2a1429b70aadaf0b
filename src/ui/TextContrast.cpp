/*
 * Picks a text colour that stays readable over a background picture, using the sRGB transfer curve
 * and the relative luminance and contrast ratio that WCAG defines. ReadableTextColour reads the
 * background once through worstContrasts, which turns each pixel into a luminance through a
 * 256-entry table and keeps, for each candidate colour, its lowest ratio against any pixel. The
 * preferred colour is returned if its worst ratio reaches kMinimumRatio; otherwise black or white,
 * whichever fares better.
 */
#include "ui/TextContrast.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

namespace TextContrast {

namespace {

// Undoes the sRGB curve for a channel in 0..1: the straight part below 0.04045, the 2.4 power
// above it.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The linear light of every 8-bit channel value: a background has many
// pixels and few distinct channel values, and the window's first paint waits
// for this.
const std::array<double, 256> &linearOfByte()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = linear(static_cast<double>(i) / 255.0);
        return values;
    }();
    return table;
}

double luminanceOf(QRgb pixel)
{
    const std::array<double, 256> &table = linearOfByte();
    return 0.2126 * table[qRed(pixel)] + 0.7152 * table[qGreen(pixel)] +
           0.0722 * table[qBlue(pixel)];
}

double ratioOf(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The least contrast each of the colours has against any pixel of the
// background, the background read once.
template <std::size_t N>
std::array<double, N> worstContrasts(const QImage &background,
                                     const std::array<QColor, N> &colours)
{
    std::array<double, N> luminances{};
    std::array<double, N> worst{};
    for (std::size_t i = 0; i < N; ++i) {
        luminances[i] = RelativeLuminance(colours[i]);
        // 21 is the highest possible ratio, so the first pixel always lowers it; an empty
        // background leaves all three at 21.
        worst[i] = 21.0;
    }
    // RGB32 lets each scan line be read as QRgb values whatever the source format.
    const QImage pixels = background.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const double pixel = luminanceOf(row[x]);
            for (std::size_t i = 0; i < N; ++i)
                worst[i] = std::min(worst[i], ratioOf(luminances[i], pixel));
        }
    }
    return worst;
}

} // namespace

double RelativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double ContrastRatio(const QColor &first, const QColor &second)
{
    return ratioOf(RelativeLuminance(first), RelativeLuminance(second));
}

QColor ReadableTextColour(const QImage &background, const QColor &preferred)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const std::array<double, 3> worst =
        worstContrasts(background, std::array<QColor, 3>{preferred, black, white});
    if (worst[0] >= kMinimumRatio)
        return preferred;
    // A tie goes to black.
    return worst[1] >= worst[2] ? black : white;
}

} // namespace TextContrast
