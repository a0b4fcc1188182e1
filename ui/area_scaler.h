#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quarnel::ui {

// Scales pictures of one size to another by area averaging: each target pixel is the mean of
// the source area it covers, a source pixel cut by its edges counting by the part covered.
// Colours are averaged premultiplied, so a transparent pixel lends no colour to its neighbours.
//
// Each target pixel is computed from the whole source on its own, never from its neighbours'
// results, so rescaling part of the target gives bit for bit what a whole rescale gives there.
// A picture that changes in a small part stays scaled by redoing only what mapRect() names.
class AreaScaler
{
public:
    // Both sizes must be non-empty.
    AreaScaler(QSize sourceSize, QSize targetSize);

    [[nodiscard]] QSize sourceSize() const { return m_sourceSize; }
    [[nodiscard]] QSize targetSize() const { return m_targetSize; }

    // The target pixels that depend on any source pixel inside `sourceRect`.
    [[nodiscard]] QRect mapRect(const QRect &sourceRect) const;

    // Recomputes the pixels of `target` inside `targetRect` from `source`. The source has the
    // source size and any format; the target has the target size and is RGB32, which shows a
    // translucent picture as if over black, or ARGB32_Premultiplied.
    void scale(const QImage &source, QImage &target, const QRect &targetRect) const;

    // The whole source scaled, in RGB32 or ARGB32_Premultiplied.
    [[nodiscard]] QImage scaled(const QImage &source,
                                QImage::Format format = QImage::Format_ARGB32_Premultiplied) const;

private:
    // How the target pixels along one axis draw on the source pixels.
    struct Axis
    {
        Axis(int sourcePixels, int targetPixels);

        // Target pixel i covers weightCount source pixels from firstSource on, in the shares
        // weights[firstWeight], weights[firstWeight + 1], ... out of weightOne.
        struct Span
        {
            int firstSource = 0;
            std::size_t firstWeight = 0;
            std::size_t weightCount = 0;
        };

        [[nodiscard]] const Span &span(int target) const
        {
            return spans[static_cast<std::size_t>(target)];
        }

        int sourceLength;
        int targetLength;
        std::vector<Span> spans;
        std::vector<std::uint32_t> weights;

        // The target pixels covering any of source pixels first to last.
        [[nodiscard]] std::pair<int, int> targetsOf(int first, int last) const;
    };

    QSize m_sourceSize;
    QSize m_targetSize;
    Axis m_x;
    Axis m_y;
};

// The smallest rectangle holding every pixel in which `a` and `b` differ: empty if they are
// the same, the whole of `b` if their sizes or formats differ.
[[nodiscard]] QRect differingRect(const QImage &a, const QImage &b);

} // namespace quarnel::ui
