// The fast decoder for one-frame GIFs, with Qt's own GIF reader as the judge: whatever the fast
// decoder takes, it must show exactly as Qt shows it; whatever it declines goes to Qt instead,
// and a picture box still shows it.
#include "assets/embedded_assets.h"
#include "ui/gif_still.h"
#include "ui/picture_box.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <random>
#include <utility>

using quarnel::ui::decodeStillGif;

// The cases below name only what they change and leave the rest of GifLayout at its defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// A view over the array's bytes, valid only while `data` lives unchanged.
std::span<const std::uint8_t> bytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

// What the test writes: a picture of `width` × `height` indices and how to store it.
struct GifLayout
{
    int width = 16;
    int height = 12;
    int colourCount = 4;      // of the table, a power of two
    bool localTable = false;  // the colours in the image's own table instead of the global one
    int transparent = -1;     // a graphic control extension marking this index see-through
    bool interlaced = false;  // only the flag: the rows are stored in order all the same
    int frameLeft = 0;        // the image's place and size on the picture
    int frameWidth = -1;      // -1: the picture's
    int frames = 1;           // the same image stored this many times
    int minimumCodeSize = -1; // -1: what the colour count needs (at least 2)
    // False keeps the full table without a clear code, so later codes stay 12 bits wide and add no
    // entries.
    bool clearWhenFull = true;
    std::vector<std::uint8_t> indices; // empty: a pattern over all colours
};

// Packs codes least-significant bit first, as GIF data is stored; after each put, fewer than 8
// bits wait in m_bits.
class LzwWriter
{
public:
    void put(std::size_t code, int width)
    {
        m_bits |= static_cast<std::uint64_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<char>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // The last partial byte is padded with zero bits.
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.push_back(static_cast<char>(m_bits & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

// The table maps a prefix code and the next index to a code. Codes below `clear` are the indices
// themselves, `clear` and `clear + 1` are reserved, and new codes start at `clear + 2`. `indices`
// must not be empty, because front() is read.
QByteArray compress(const std::vector<std::uint8_t> &indices, int minimumCodeSize,
                    bool clearWhenFull)
{
    const std::size_t clear = std::size_t{1} << minimumCodeSize;
    LzwWriter out;
    std::map<std::pair<std::size_t, std::uint8_t>, std::size_t> table;
    // For example, a minimum code size of 2 gives clear 4, end 5, first new code 6, and a starting
    // width of 3.
    int width = minimumCodeSize + 1;
    std::size_t next = clear + 2;
    out.put(clear, width);
    std::size_t prefix = indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const auto found = table.find({prefix, indices[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.put(prefix, width);
        // A table holds at most 4096 codes, the 12-bit limit.
        if (next < 4096) {
            table[{prefix, indices[i]}] = next++;
            // With width 3, assigning code 8 makes `next` 9, which is more than 8, so the width
            // becomes 4 before code 8 can be written.
            if (next > std::size_t{1} << width && width < 12)
                ++width;
        }
        // `next` reaches 4096 only when the last free code has just been assigned.
        if (next == 4096 && clearWhenFull) {
            out.put(clear, width);
            table.clear();
            width = minimumCodeSize + 1;
            next = clear + 2;
        }
        prefix = indices[i];
    }
    out.put(prefix, width);
    // For example, if `next` is 8 at width 3, the end code goes out in 4 bits.
    if (next >= std::size_t{1} << width && width < 12)
        ++width;
    out.put(clear + 1, width);
    return out.finish();
}

// Writes a whole GIF89a file: the header and screen size, an optional global table, then for each
// frame an optional graphic control extension, the image descriptor, an optional local table and
// the LZW data, and finally the trailer.
QByteArray encodeGif(const GifLayout &layout)
{
    // The GIF size field: the table holds 2 << tableBits entries, so 16 colours give 3, and a
    // count that is not a power of two rounds up (5 gives 8 entries).
    int tableBits = 0;
    while ((2 << tableBits) < layout.colourCount)
        ++tableBits;
    const int frameWidth = layout.frameWidth < 0 ? layout.width : layout.frameWidth;
    std::vector<std::uint8_t> indices = layout.indices;
    if (indices.empty()) {
        // Runs of three of each colour, shifted by one each row, so every colour appears and
        // neighbouring rows differ.
        for (int i = 0; i < frameWidth * layout.height; ++i)
            indices.push_back(
                static_cast<std::uint8_t>((i / 3 + i / frameWidth) % layout.colourCount));
    }
    // GIF numbers are 16-bit little-endian.
    const auto word = [](QByteArray &out, int value) {
        out.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
    };
    QByteArray colours;
    // Green is 255 - i, so every entry differs and a wrong index would show.
    for (int i = 0; i < (2 << tableBits); ++i)
        colours.append(static_cast<char>(i * 40))
            .append(static_cast<char>(255 - i))
            .append(static_cast<char>(i * 7));

    QByteArray gif("GIF89a");
    word(gif, layout.width);
    word(gif, layout.height);
    // The | binds before ?:, so the size bits are written only with the global-table flag; the two
    // zero bytes are the background index and the aspect ratio.
    gif.append(static_cast<char>(layout.localTable ? 0x70 : 0xF0 | tableBits))
        .append('\0')
        .append('\0');
    if (!layout.localTable)
        gif.append(colours);
    for (int frame = 0; frame < layout.frames; ++frame) {
        // A graphic control extension whose flag byte marks the index that follows as transparent,
        // with zero delay, then the block terminator.
        if (layout.transparent >= 0) {
            gif.append("\x21\xF9\x04\x01\x00\x00", 6);
            gif.append(static_cast<char>(layout.transparent)).append('\0');
        }
        gif.append('\x2C');
        word(gif, layout.frameLeft);
        word(gif, 0);
        word(gif, frameWidth);
        word(gif, layout.height);
        // 0x80 marks a local table with its size bits, and 0x40 the interlace flag.
        gif.append(static_cast<char>((layout.localTable ? 0x80 | tableBits : 0) |
                                     (layout.interlaced ? 0x40 : 0)));
        if (layout.localTable)
            gif.append(colours);
        // A value of 0 or -1 falls back to the table's needs: 4 colours give 2 and 256 give 8.
        const int minimumCodeSize =
            layout.minimumCodeSize > 0 ? layout.minimumCodeSize : std::max(2, tableBits + 1);
        gif.append(static_cast<char>(minimumCodeSize));
        const QByteArray data = compress(indices, minimumCodeSize, layout.clearWhenFull);
        // The data goes out in sub-blocks of at most 255 bytes, each after its length byte; a zero
        // length ends them.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif.append(static_cast<char>(block.size())).append(block);
        }
        gif.append('\0');
    }
    return gif.append('\x3B');
}

// Gives a null image when Qt cannot read the data; the result is converted so it can be compared
// with byUs.
QImage byQt(const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Returns a null image when the fast decoder declines; the colours are premultiplied here so both
// images share one format.
QImage byUs(const QByteArray &gif)
{
    const auto picture = decodeStillGif(bytesOf(gif));
    if (!picture)
        return {};
    QImage image(picture->width, picture->height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            image.setPixel(x, y,
                           qPremultiply(picture->colours[picture->indices[static_cast<std::size_t>(
                               y * picture->width + x)]]));
    return image;
}

std::vector<std::uint8_t> noise(int count, int colours)
{
    // The fixed seed makes the indices the same in every run.
    std::mt19937 random(7);
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < count; ++i)
        indices.push_back(static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours)));
    return indices;
}

} // namespace

class GifStillTest : public QObject
{
    Q_OBJECT

private slots:
    void showsWhatQtShows_data();
    void showsWhatQtShows();
    void declinesWhatItDoesNotHandle_data();
    void declinesWhatItDoesNotHandle();
    void damagedFilesAreDeclined();
    void pictureBoxFallsBackToQt();
};

void GifStillTest::showsWhatQtShows_data()
{
    QTest::addColumn<QByteArray>("gif");

    QFile diagram(quarnel::assetPath(quarnel::Asset::SplitDiagramPicture));
    QVERIFY(diagram.open(QIODevice::ReadOnly));
    QTest::newRow("the split diagram") << diagram.readAll();
    QTest::newRow("four colours") << encodeGif({});
    QTest::newRow("two colours, smallest codes") << encodeGif({.colourCount = 2});
    QTest::newRow("local colour table") << encodeGif({.localTable = true});
    QTest::newRow("see-through index") << encodeGif({.colourCount = 8, .transparent = 3});
    // Random indices rarely repeat a string, so the 4096-entry table fills many times over 30000
    // pixels.
    QTest::newRow("table full, cleared") << encodeGif(
        {.width = 200, .height = 150, .colourCount = 256, .indices = noise(30000, 256)});
    QTest::newRow("table full, kept (deferred clear)") << encodeGif({.width = 200,
                                                                     .height = 150,
                                                                     .colourCount = 256,
                                                                     .clearWhenFull = false,
                                                                     .indices = noise(30000, 256)});
    // One index throughout builds ever longer strings, so codes stand for long runs.
    QTest::newRow("long runs") << encodeGif({.width = 300,
                                             .height = 100,
                                             .colourCount = 2,
                                             .indices = std::vector<std::uint8_t>(30000, 1)});
}

void GifStillTest::showsWhatQtShows()
{
    QFETCH(QByteArray, gif);

    const QImage expected = byQt(gif);
    QVERIFY(!expected.isNull());
    const QImage decoded = byUs(gif);
    QVERIFY2(!decoded.isNull(), "declined");
    QCOMPARE(decoded, expected);
}

void GifStillTest::declinesWhatItDoesNotHandle_data()
{
    QTest::addColumn<QByteArray>("gif");

    QFile banner(quarnel::assetPath(quarnel::Asset::BannerPicture));
    QVERIFY(banner.open(QIODevice::ReadOnly));
    QTest::newRow("the banner, animated") << banner.readAll();
    QTest::newRow("two frames") << encodeGif({.frames = 2});
    QTest::newRow("interlaced") << encodeGif({.interlaced = true});
    QTest::newRow("image narrower than the picture") << encodeGif({.frameWidth = 10});
    QTest::newRow("image off the corner")
        << encodeGif({.width = 20, .frameLeft = 4, .frameWidth = 16});
    // With a minimum code size of 3, index 5 is a valid literal code but lies beyond the 4-entry
    // table.
    std::vector<std::uint8_t> beyond(16 * 12, 1);
    beyond[100] = 5;
    QTest::newRow("index beyond the table")
        << encodeGif({.colourCount = 4, .minimumCodeSize = 3, .indices = beyond});
    // A minimum code size of 9 allows indices that no longer fit in a byte.
    QTest::newRow("codes wider than 8 bits") << encodeGif({.minimumCodeSize = 9});
    QFile icon(quarnel::assetPath(quarnel::Asset::ProgramIcon));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QTest::newRow("not a GIF") << icon.readAll();
    QTest::newRow("nothing") << QByteArray();
}

void GifStillTest::declinesWhatItDoesNotHandle()
{
    QFETCH(QByteArray, gif);
    QVERIFY(!decodeStillGif(bytesOf(gif)));
}

// Every cut of a good file, and every byte of it changed: declined or decoded in full, never a
// read past the end (the sanitizer build watches) nor a picture Qt would show otherwise.
void GifStillTest::damagedFilesAreDeclined()
{
    // Every prefix is shorter than the whole file, so each cut lacks at least the trailer.
    const QByteArray gif = encodeGif({.width = 40, .height = 30, .colourCount = 16});
    for (qsizetype size = 0; size < gif.size(); ++size) {
        const QByteArray cut = gif.left(size);
        const auto picture = decodeStillGif(bytesOf(cut));
        if (picture)
            QCOMPARE(byUs(cut), byQt(gif)); // only the trailer may be missing
    }
    for (qsizetype at = 0; at < gif.size(); ++at) {
        // Besides 0 and 0xFF, the image separator and the extension introducer, so that damage can
        // also look like the start of a new block.
        for (const char change : {'\x00', '\xFF', '\x2C', '\x21'}) {
            QByteArray damaged = gif;
            damaged[at] = change;
            (void)decodeStillGif(bytesOf(damaged));
        }
    }
}

// The fast decoder declines interlaced files, so this picture reaches the box only through Qt's
// reader.
void GifStillTest::pictureBoxFallsBackToQt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("interlaced.gif"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray gif = encodeGif({.interlaced = true});
    file.write(gif);
    file.close();

    quarnel::ui::PictureBox box(file.fileName(), quarnel::ui::PictureFit::OwnSize, {16, 12});
    QVERIFY(box.hasPicture());
    QCOMPARE(box.frameCount(), 1);
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = byQt(gif);
    // Only the picture's own area is compared, in case the grabbed widget is larger.
    QCOMPARE(shown.copy(0, 0, expected.width(), expected.height()), expected);
}

// PictureBox is a widget, so this test needs a full application, unlike the GUI-less ones.
QTEST_MAIN(GifStillTest)
#include "tst_gif_still.moc"
