#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarnel::ui {

// A picture as 8-bit indices into its own colours.
struct IndexedPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colours; // 0xAARRGGBB; a transparent index is 0
    std::vector<std::uint8_t> indices;  // width × height, row after row
};

// Decodes the plain kind of GIF the program's still pictures are: one image, not interlaced,
// covering the whole picture, every index inside its colour table. Anything else (another
// format, an animation, a damaged or unusual file) gives nullopt, and the caller hands the
// file to Qt's full decoder, which copes with all of it. Qt's decoder takes about 2.5 ms for
// the split diagram and gives 32-bit pixels, indexed again afterwards; this takes well under
// one and keeps the file's own indices.
[[nodiscard]] std::optional<IndexedPicture> decodeStillGif(std::span<const std::uint8_t> file);

} // namespace quarnel::ui
