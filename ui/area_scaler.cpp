/*
 * Scales a picture by area averaging with fixed-point weights worked out once per axis, and finds
 * where two pictures differ. The constructor builds two Axis tables. scale() uses them to sum each
 * target pixel's covered source rows, and within each row its covered columns, in integers, then
 * rounds once. mapRect() turns a changed source rectangle into the target pixels that depend on
 * it, and differingRect() supplies that changed rectangle by comparing the old and new picture.
 * Together they let a caller rescale only the part of the target that a change can reach.
 */
#include "area_scaler.h"

#include <algorithm>
#include <cstring>

namespace quarnel::ui {

namespace {

// A source pixel's share of a target pixel, in fixed point. With 16 bits a channel summed
// along one axis stays below 2^24 and along both below 2^40.
constexpr int weightBits = 16;
// One whole source pixel's share: 65536.
constexpr std::int64_t weightOne = std::int64_t{1} << weightBits;

struct ChannelSums
{
    std::uint64_t alpha = 0;
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
};

// A sum carries one row weight and one column weight, so it is scaled by 2^32; adding half before
// shifting rounds to nearest. A plain channel of 200 sums to 200 * 2^32 and comes back as 200.
int rounded(std::uint64_t sum)
{
    constexpr int shift = 2 * weightBits;
    return static_cast<int>((sum + (std::uint64_t{1} << (shift - 1))) >> shift);
}

bool isReadDirectly(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

bool isTargetFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

AreaScaler::Axis::Axis(int sourcePixels, int targetPixels)
    : sourceLength(sourcePixels)
    , targetLength(targetPixels)
{
    // Measured in units of 1 / targetLength source pixel, source pixel j spans
    // [j * targetLength, (j + 1) * targetLength) and target pixel i spans
    // [i * sourceLength, (i + 1) * sourceLength): whole numbers throughout.
    const std::int64_t s = sourceLength;
    // With s = 3 and t = 2, target 0 spans [0, 3) and covers source pixels 0 and 1. Pixel 0 is
    // covered 2 units, giving total 43691. Pixel 1 brings the total to 65536, so its share is
    // 21845.
    const std::int64_t t = targetLength;
    spans.reserve(static_cast<std::size_t>(targetLength));
    for (std::int64_t i = 0; i < t; ++i) {
        const std::int64_t begin = i * s;
        const std::int64_t end = begin + s;
        const std::int64_t first = begin / t;
        const std::int64_t last = (end - 1) / t;
        spans.push_back(
            {static_cast<int>(first), weights.size(), static_cast<std::size_t>(last - first + 1)});
        // Rounding the running total rather than each share makes the shares sum to exactly
        // weightOne, so a plain colour comes out unchanged.
        std::int64_t given = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            const std::int64_t covered = std::min((j + 1) * t, end) - begin;
            // covered * weightOne / s, rounded half up by the added s over the doubled divisor.
            const std::int64_t total = (2 * covered * weightOne + s) / (2 * s);
            weights.push_back(static_cast<std::uint32_t>(total - given));
            given = total;
        }
    }
}

std::pair<int, int> AreaScaler::Axis::targetsOf(int first, int last) const
{
    // Target pixel i covers source pixel j when i * s < (j + 1) * t and j * t < (i + 1) * s.
    const std::int64_t s = sourceLength;
    const std::int64_t t = targetLength;
    // Floor and ceiling of the inequalities above. With s = 3 and t = 2, source pixel 1 gives
    // targets 0 to 1.
    const auto from = static_cast<int>(first * t / s);
    const auto to = static_cast<int>(((last + 1) * t - 1) / s);
    // Clamped for source indices that lie outside the source.
    return {std::max(from, 0), std::min(to, targetLength - 1)};
}

AreaScaler::AreaScaler(QSize sourceSize, QSize targetSize)
    : m_sourceSize(sourceSize)
    , m_targetSize(targetSize)
    , m_x(sourceSize.width(), targetSize.width())
    , m_y(sourceSize.height(), targetSize.height())
{
    // Both Axis tables and targetsOf() divide by these lengths, so neither may be zero.
    Q_ASSERT(!sourceSize.isEmpty() && !targetSize.isEmpty());
}

QRect AreaScaler::mapRect(const QRect &sourceRect) const
{
    // A reversed rectangle is normalized, and any part outside the source is dropped; nothing left
    // gives a null rectangle.
    const QRect inside = sourceRect.normalized() & QRect(QPoint(0, 0), m_sourceSize);
    if (inside.isEmpty())
        return {};
    const auto [left, right] = m_x.targetsOf(inside.left(), inside.right());
    const auto [top, bottom] = m_y.targetsOf(inside.top(), inside.bottom());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void AreaScaler::scale(const QImage &source, QImage &target, const QRect &targetRect) const
{
    Q_ASSERT(source.size() == m_sourceSize && target.size() == m_targetSize);
    Q_ASSERT(isTargetFormat(target.format()));
    const QRect area = targetRect & target.rect();
    // In a release build the asserted mismatches fall through to here and leave the target
    // untouched.
    if (area.isEmpty() || source.size() != m_sourceSize || target.size() != m_targetSize ||
        !isTargetFormat(target.format()))
        return;

    QImage converted;
    // Any other format is converted whole, once per call, so the loops below only ever read 32-bit
    // QRgb.
    if (!isReadDirectly(source.format()))
        converted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage &pixels = converted.isNull() ? source : converted;
    // The top byte of RGB32 is forced to 0xff before use, so it always counts as fully opaque.
    const bool opaqueSource = pixels.format() == QImage::Format_RGB32;
    const bool premultiply = pixels.format() == QImage::Format_ARGB32;
    const bool opaqueTarget = target.format() == QImage::Format_RGB32;

    // One accumulator per target column of the area, cleared again for each target row.
    std::vector<ChannelSums> sums(static_cast<std::size_t>(area.width()));
    for (int ty = area.top(); ty <= area.bottom(); ++ty) {
        std::fill(sums.begin(), sums.end(), ChannelSums{});
        const Axis::Span &rows = m_y.span(ty);
        // Each covered source row is folded into every target column with that row's weight. Each
        // source pixel is thus weighted by the product of its row and column shares.
        for (std::size_t k = 0; k < rows.weightCount; ++k) {
            const std::uint64_t rowWeight = m_y.weights[rows.firstWeight + k];
            const int sy = rows.firstSource + static_cast<int>(k);
            const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(sy));
            for (int tx = area.left(); tx <= area.right(); ++tx) {
                const Axis::Span &columns = m_x.span(tx);
                const QRgb *from = row + columns.firstSource;
                const std::uint32_t *weight = m_x.weights.data() + columns.firstWeight;
                std::uint32_t alpha = 0;
                std::uint32_t red = 0;
                std::uint32_t green = 0;
                std::uint32_t blue = 0;
                for (std::size_t j = 0; j < columns.weightCount; ++j) {
                    QRgb pixel = from[j];
                    if (opaqueSource)
                        pixel |= 0xff000000u;
                    else if (premultiply)
                        pixel = qPremultiply(pixel);
                    alpha += weight[j] * static_cast<std::uint32_t>(qAlpha(pixel));
                    red += weight[j] * static_cast<std::uint32_t>(qRed(pixel));
                    green += weight[j] * static_cast<std::uint32_t>(qGreen(pixel));
                    blue += weight[j] * static_cast<std::uint32_t>(qBlue(pixel));
                }
                ChannelSums &sum = sums[static_cast<std::size_t>(tx - area.left())];
                sum.alpha += rowWeight * alpha;
                sum.red += rowWeight * red;
                sum.green += rowWeight * green;
                sum.blue += rowWeight * blue;
            }
        }
        // Only the columns of the area are written; pixels outside targetRect keep their values.
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(ty)) + area.left();
        for (const ChannelSums &sum : sums) {
            *out++ = qRgba(rounded(sum.red), rounded(sum.green), rounded(sum.blue),
                           opaqueTarget ? 0xff : rounded(sum.alpha));
        }
    }
}

QImage AreaScaler::scaled(const QImage &source, QImage::Format format) const
{
    Q_ASSERT(isTargetFormat(format));
    // The image is left uninitialised here, but scale() writes every pixel because the area is the
    // whole target.
    QImage target(m_targetSize, format);
    scale(source, target, target.rect());
    return target;
}

QRect differingRect(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return b.rect();
    const int depth = b.depth();
    // Only the bytes that hold pixels, so any padding at the end of a scan line is never compared.
    const auto rowBytes = static_cast<std::size_t>((qsizetype{b.width()} * depth + 7) / 8);
    const auto pixelBytes = static_cast<std::size_t>(depth / 8);
    const auto samePixel = [&](const uchar *p, const uchar *q, int x) {
        const std::size_t at = static_cast<std::size_t>(x) * pixelBytes;
        return std::memcmp(p + at, q + at, pixelBytes) == 0;
    };
    int top = -1;
    int bottom = -1;
    // Starting left at the width and right at -1 makes the first differing row scan every column.
    int left = b.width();
    int right = -1;
    for (int y = 0; y < b.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        if (std::memcmp(p, q, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        // Below eight bits per pixel, a pixel has no whole byte to compare, so the row counts as
        // differing everywhere.
        if (depth % 8 != 0) {
            // Pixels packed into bytes: not worth finding the columns.
            left = 0;
            right = b.width() - 1;
            continue;
        }
        // Only the columns outside those already found need looking at.
        int x = 0;
        while (x < left && samePixel(p, q, x))
            ++x;
        left = std::min(left, x);
        x = b.width() - 1;
        while (x > right && samePixel(p, q, x))
            --x;
        right = std::max(right, x);
    }
    if (top < 0)
        return {};
    // left and right were widened by every differing row, so the rectangle holds all differences.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace quarnel::ui
