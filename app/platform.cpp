/*
 * The parts of the platform layer that are the same on every system. openWebAddress hands the
 * address to the opener that tests install with setWebOpener and, while that is empty, to the
 * system file's openWithSystem. Libraries loaded here go through loaded(), which logs why a load
 * failed on platformLog and returns null.
 */
#include "app/platform.h"
#include "app/platform_system.h"

#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#include <chrono>
#include <utility>

namespace quarnel::platform {

// Shows warnings and above by default, so the load failures logged with qCDebug stay hidden unless
// debug output is enabled for this category.
Q_LOGGING_CATEGORY(platformLog, "quarnel.platform", QtWarningMsg)

namespace {

WebOpener &webOpener()
{
    // Built on first use, so it exists whenever openWebAddress or setWebOpener first runs. It
    // stays empty until setWebOpener installs one.
    static WebOpener opener;
    return opener;
}

} // namespace

std::unique_ptr<QLibrary> loaded(std::unique_ptr<QLibrary> library)
{
    // On failure the QLibrary is destroyed along with the null that is returned.
    if (!library->load()) {
        qCDebug(platformLog) << "not loaded:" << library->errorString();
        return nullptr;
    }
    return library;
}

QString withoutTrailingSeparator(QString folder)
{
    // Removes every trailing separator, of either kind: "C:\\" becomes "C:", and "/" becomes the
    // empty text.
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    return folder;
}

bool entryExists(const QString &path)
{
    const QFileInfo entry(path);
    // exists() follows links; a dangling link is an entry all the same.
    return entry.exists() || entry.isSymLink();
}

std::unique_ptr<QLibrary> loadLibraryFile(const QString &path)
{
    // Checked first, because for a path with nothing there QLibrary goes on to try the name
    // with "lib" and ".so" added.
    if (!QFileInfo(path).isFile())
        return nullptr;
    return loaded(std::make_unique<QLibrary>(QFileInfo(path).absoluteFilePath()));
}

QUrl webUrl(const QString &address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (scheme.match(address).hasMatch())
        return QUrl(address);
    return QUrl(QStringLiteral("http://") + address);
}

void openWebAddress(const QString &address)
{
    if (const WebOpener &opener = webOpener())
        opener(address);
    else
        openWithSystem(address);
}

std::uint32_t tickCount()
{
    // The steady clock's epoch is unspecified. The cast keeps the low 32 bits of the millisecond
    // count, so the value wraps after 2^32 ms, about 49.7 days.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

WebOpener setWebOpener(WebOpener opener)
{
    // Installs the new opener and hands back the previous one in a single step.
    return std::exchange(webOpener(), std::move(opener));
}

} // namespace quarnel::platform
