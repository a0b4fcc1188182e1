#include "ui/gif_still.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace quarnel::ui {

namespace {

constexpr std::size_t maxCodes = 4096; // codes are at most 12 bits wide

class Bytes
{
public:
    explicit Bytes(std::span<const std::uint8_t> data)
        : m_data(data)
    {}

    [[nodiscard]] bool atEnd() const { return m_at >= m_data.size(); }
    [[nodiscard]] bool has(std::size_t count) const { return m_data.size() - m_at >= count; }

    // The callers check has() first.
    std::uint8_t byte() { return m_data[m_at++]; }
    int word()
    {
        const int low = byte();
        return low | byte() << 8;
    }
    std::span<const std::uint8_t> take(std::size_t count)
    {
        const auto taken = m_data.subspan(m_at, count);
        m_at += count;
        return taken;
    }

    // Steps over a chain of data sub-blocks, up to and including its empty terminator.
    bool skipSubBlocks()
    {
        while (has(1)) {
            const std::size_t size = byte();
            if (size == 0)
                return true;
            if (!has(size))
                return false;
            m_at += size;
        }
        return false;
    }

    [[nodiscard]] std::size_t position() const { return m_at; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_at = 0;
};

// The LZW codes of one image, least significant bit first, read across its sub-blocks.
class CodeReader
{
public:
    explicit CodeReader(Bytes &bytes)
        : m_bytes(bytes)
    {}

    // -1 when the sub-blocks end first.
    int next(int width)
    {
        while (m_count < width) {
            if (m_left == 0) {
                if (m_ended || !m_bytes.has(1))
                    return -1;
                m_left = m_bytes.byte();
                if (m_left == 0 || !m_bytes.has(m_left)) {
                    m_ended = true;
                    return -1;
                }
            }
            m_bits |= std::uint32_t{m_bytes.byte()} << m_count;
            m_count += 8;
            --m_left;
        }
        const int code = static_cast<int>(m_bits & ((1U << width) - 1));
        m_bits >>= width;
        m_count -= width;
        return code;
    }

private:
    Bytes &m_bytes;
    std::uint32_t m_bits = 0;
    int m_count = 0;
    std::size_t m_left = 0; // bytes left in the current sub-block
    bool m_ended = false;
};

// Fills `out` from the image's codes; false if they are damaged or stop short of it.
bool decodeLzw(Bytes &bytes, int minimumCodeSize, std::span<std::uint8_t> out)
{
    if (minimumCodeSize < 2 || minimumCodeSize > 8)
        return false;
    // Each code stands for its prefix code's string plus one index; the strings are written
    // back to front straight into the picture, knowing their length.
    std::array<std::uint16_t, maxCodes> prefix{};
    std::array<std::uint8_t, maxCodes> last{};
    std::array<std::uint8_t, maxCodes> first{};
    std::array<std::uint16_t, maxCodes> length{};
    const std::size_t clear = std::size_t{1} << minimumCodeSize;
    const std::size_t end = clear + 1;
    constexpr std::size_t none = maxCodes;
    for (std::size_t code = 0; code < clear; ++code) {
        last[code] = first[code] = static_cast<std::uint8_t>(code);
        length[code] = 1;
    }

    CodeReader codes(bytes);
    int width = minimumCodeSize + 1;
    std::size_t nextCode = clear + 2;
    std::size_t previous = none;
    std::size_t at = 0;
    while (at < out.size()) {
        const int read = codes.next(width);
        if (read < 0)
            return false;
        const auto code = static_cast<std::size_t>(read);
        if (code == clear) {
            width = minimumCodeSize + 1;
            nextCode = clear + 2;
            previous = none;
            continue;
        }
        if (code == end)
            return false;
        if (previous == none) {
            if (code > clear)
                return false;
            out[at++] = static_cast<std::uint8_t>(code);
            previous = code;
            continue;
        }
        if (code > nextCode)
            return false;
        // A code not in the table yet is the previous string plus that string's first index.
        const std::uint8_t firstOfCode = code < nextCode ? first[code] : first[previous];
        if (nextCode < maxCodes) {
            prefix[nextCode] = static_cast<std::uint16_t>(previous);
            last[nextCode] = firstOfCode;
            first[nextCode] = first[previous];
            length[nextCode] = static_cast<std::uint16_t>(length[previous] + 1);
            ++nextCode;
            if (nextCode == std::size_t{1} << width && width < 12)
                ++width;
        }
        // Data beyond the picture's last pixel is cut off, as decoders do.
        const std::size_t size = length[code];
        const std::size_t kept = std::min(size, out.size() - at);
        std::size_t walk = code;
        for (std::size_t skipped = size; skipped > kept; --skipped)
            walk = prefix[walk];
        for (std::size_t i = kept; i > 0; --i) {
            out[at + i - 1] = last[walk];
            walk = prefix[walk];
        }
        at += kept;
        previous = code;
    }
    return true;
}

} // namespace

std::optional<IndexedPicture> decodeStillGif(std::span<const std::uint8_t> file)
{
    Bytes bytes(file);
    if (!bytes.has(13))
        return std::nullopt;
    const auto signature = bytes.take(6);
    const std::string_view version(reinterpret_cast<const char *>(signature.data()), 6);
    if (version != "GIF87a" && version != "GIF89a")
        return std::nullopt;

    IndexedPicture picture;
    picture.width = bytes.word();
    picture.height = bytes.word();
    const std::uint8_t screenFlags = bytes.byte();
    bytes.take(2); // background colour, aspect ratio
    if (picture.width == 0 || picture.height == 0)
        return std::nullopt;
    std::span<const std::uint8_t> globalTable;
    if (screenFlags & 0x80) {
        const std::size_t size = 3 * (std::size_t{2} << (screenFlags & 7));
        if (!bytes.has(size))
            return std::nullopt;
        globalTable = bytes.take(size);
    }

    // One walk over the blocks: the image's descriptor is checked where it stands, and only
    // its place and the start of its codes are kept for decoding once the walk has shown that
    // no second image follows.
    int transparent = -1;
    std::span<const std::uint8_t> table;
    std::optional<std::size_t> codesAt; // the image's minimum code size, then its codes
    while (!bytes.atEnd()) {
        const std::uint8_t introducer = bytes.byte();
        if (introducer == 0x3B) // trailer
            break;
        if (introducer == 0x21) { // extension
            if (!bytes.has(1))
                return std::nullopt;
            const std::uint8_t label = bytes.byte();
            if (label == 0xF9 && !codesAt && bytes.has(6) && file[bytes.position()] == 4) {
                const auto control = bytes.take(6); // size, flags, delay, index, terminator
                if (control[5] != 0)
                    return std::nullopt;
                transparent = (control[1] & 1) ? control[4] : -1;
                continue;
            }
            if (!bytes.skipSubBlocks())
                return std::nullopt;
            continue;
        }
        if (introducer != 0x2C || codesAt || !bytes.has(9)) // not an image, or a second one
            return std::nullopt;
        const int left = bytes.word();
        const int top = bytes.word();
        const int width = bytes.word();
        const int height = bytes.word();
        const std::uint8_t imageFlags = bytes.byte();
        if (left != 0 || top != 0 || width != picture.width || height != picture.height ||
            (imageFlags & 0x40)) // interlaced
            return std::nullopt;
        table = globalTable;
        if (imageFlags & 0x80) {
            const std::size_t size = 3 * (std::size_t{2} << (imageFlags & 7));
            if (!bytes.has(size))
                return std::nullopt;
            table = bytes.take(size);
        }
        codesAt = bytes.position();
        if (!bytes.has(1))
            return std::nullopt;
        bytes.byte(); // minimum code size
        if (!bytes.skipSubBlocks())
            return std::nullopt;
    }
    if (!codesAt || table.empty())
        return std::nullopt;

    const std::size_t colourCount = table.size() / 3;
    picture.colours.resize(colourCount);
    for (std::size_t i = 0; i < colourCount; ++i)
        picture.colours[i] = 0xFF000000U | std::uint32_t{table[3 * i]} << 16 |
                             std::uint32_t{table[3 * i + 1]} << 8 | table[3 * i + 2];
    if (transparent >= 0 && static_cast<std::size_t>(transparent) < colourCount)
        picture.colours[static_cast<std::size_t>(transparent)] = 0;

    picture.indices.resize(static_cast<std::size_t>(picture.width) *
                           static_cast<std::size_t>(picture.height));
    Bytes codes(file.subspan(*codesAt));
    const int minimumCodeSize = codes.byte();
    if (!decodeLzw(codes, minimumCodeSize, picture.indices))
        return std::nullopt;
    if (colourCount < 256 && std::any_of(picture.indices.begin(), picture.indices.end(),
                                         [&](std::uint8_t index) { return index >= colourCount; }))
        return std::nullopt;
    return picture;
}

} // namespace quarnel::ui
