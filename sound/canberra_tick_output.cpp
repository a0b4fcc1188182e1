// The tick on Linux.

#include "sound/canberra_tick_output.h"

#include "app_id.h"
#include "sound/sound_log.h"
#include "sound/tick_file.h"

#include <QByteArray>
#include <QLibrary>

#include <canberra.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

namespace quarnel::sound {

namespace {

// libcanberra plays files, not memory, and the program writes no file but its skin library:
// the tick goes to it as the path of a sealed memory file.
int sealedMemoryFile(const QByteArray &bytes)
{
    const int fd = memfd_create("quarnel-tick.wav", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t now = write(fd, bytes.constData() + written,
                                  static_cast<std::size_t>(bytes.size() - written));
        if (now <= 0) {
            close(fd);
            return -1;
        }
        written += now;
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

// libcanberra's calls, resolved from the library when the output prepares: linked with the
// program, it and the six libraries it needs would load with every start before the window,
// and with `--help` and `--version`, for a sound that comes with the first input at the
// earliest.
struct Canberra
{
    decltype(&ca_context_create) contextCreate = nullptr;
    decltype(&ca_context_destroy) contextDestroy = nullptr;
    decltype(&ca_context_set_driver) contextSetDriver = nullptr;
    decltype(&ca_context_change_props) contextChangeProps = nullptr;
    decltype(&ca_context_open) contextOpen = nullptr;
    decltype(&ca_context_play_full) contextPlayFull = nullptr;
    decltype(&ca_context_cancel) contextCancel = nullptr;
    decltype(&ca_proplist_create) proplistCreate = nullptr;
    decltype(&ca_proplist_sets) proplistSets = nullptr;
    decltype(&ca_proplist_destroy) proplistDestroy = nullptr;
    decltype(&ca_strerror) strerror = nullptr;

    // The system's libcanberra.so.0, found the way the dynamic linker finds a library the
    // program names, never in the working directory; null with the loader's reason in `error`
    // when it or any of its calls is missing. The library stays loaded: its backends keep
    // threads of their own.
    static std::optional<Canberra> load(QString &error)
    {
        QLibrary library(QStringLiteral("canberra"), 0);
        if (!library.load()) {
            error = library.errorString();
            return std::nullopt;
        }
        Canberra calls;
        bool whole = true;
        const auto resolve = [&](auto &call, const char *name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library.resolve(name));
            whole = whole && call;
        };
        resolve(calls.contextCreate, "ca_context_create");
        resolve(calls.contextDestroy, "ca_context_destroy");
        resolve(calls.contextSetDriver, "ca_context_set_driver");
        resolve(calls.contextChangeProps, "ca_context_change_props");
        resolve(calls.contextOpen, "ca_context_open");
        resolve(calls.contextPlayFull, "ca_context_play_full");
        resolve(calls.contextCancel, "ca_context_cancel");
        resolve(calls.proplistCreate, "ca_proplist_create");
        resolve(calls.proplistSets, "ca_proplist_sets");
        resolve(calls.proplistDestroy, "ca_proplist_destroy");
        resolve(calls.strerror, "ca_strerror");
        if (!whole) {
            error = library.errorString();
            return std::nullopt;
        }
        return calls;
    }
};

class CanberraOutput final : public TickOutput
{
public:
    CanberraOutput(QByteArray wavFile, std::chrono::milliseconds retryAlsaAfter)
        : m_wavFile(std::move(wavFile))
        , m_retryAlsaAfter(retryAlsaAfter)
    {}
    ~CanberraOutput() override
    {
        if (m_context)
            m_ca->contextDestroy(m_context);
        if (m_fd >= 0)
            close(m_fd);
    }
    CanberraOutput(const CanberraOutput &) = delete;
    CanberraOutput &operator=(const CanberraOutput &) = delete;

    void prepare() override
    {
        if (!m_ca) {
            QString error;
            m_ca = Canberra::load(error);
            if (!m_ca)
                logOnce("no libcanberra", 0, qPrintable(error));
        }
        // The memory file is made here, on the worker thread, rather than on the GUI thread at
        // start, where the window does not need it yet.
        if (m_fd < 0 && !m_wavFile.isEmpty()) {
            m_fd = sealedMemoryFile(m_wavFile);
            m_fdError = m_fd < 0 ? errno : 0;
            m_path = "/proc/self/fd/" + std::to_string(m_fd);
        }
    }

    bool open(Finished finished) override
    {
        if (m_context)
            m_ca->contextDestroy(std::exchange(m_context, nullptr));
        prepare();
        if (!m_ca)
            return false;
        if (m_fd < 0) {
            logOnce("no memory file for the tick", m_fdError, std::strerror(m_fdError));
            return false;
        }
        m_finished = std::move(finished);
        // libcanberra's own choice is its PulseAudio backend wherever that is installed, and
        // it gives up when no server answers rather than going on to the next backend: ALSA's
        // default device is asked for here then, as on a desktop without a sound server.
        ca_context *context = openContext(nullptr, "no sound server");
        m_onAlsa = !context && alsaWorthTrying();
        if (m_onAlsa)
            context = openContext("alsa", "no ALSA output either");
        if (!context)
            return false;
        m_context = context;
        return true;
    }

    bool start(std::uint32_t id) override
    {
        ca_proplist *properties = nullptr;
        if (m_ca->proplistCreate(&properties) != CA_SUCCESS)
            return false;
        m_ca->proplistSets(properties, CA_PROP_MEDIA_FILENAME, m_path.c_str());
        m_ca->proplistSets(properties, CA_PROP_MEDIA_NAME, "Quarnel tick");
        // The drill's own sound: "event", the default, would follow the desktop's alert
        // volume, and "music" or "video" would pause for a call.
        m_ca->proplistSets(properties, CA_PROP_MEDIA_ROLE, "game");
        const int result =
            m_ca->contextPlayFull(m_context, id, properties, &CanberraOutput::ended, this);
        m_ca->proplistDestroy(properties);
        if (result != CA_SUCCESS && m_onAlsa) {
            // Opening the backend does not open the device: only a tick finds it missing.
            m_alsaFailedAt = Clock::now();
            logOnce("no ALSA output either", result, m_ca->strerror(result));
        } else if (result != CA_SUCCESS) {
            logOnce("the tick does not play", result, m_ca->strerror(result));
        }
        return result == CA_SUCCESS;
    }

    void cancel(std::uint32_t id) override { m_ca->contextCancel(m_context, id); }

private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] bool alsaWorthTrying() const
    {
        return !m_alsaFailedAt || Clock::now() - *m_alsaFailedAt >= m_retryAlsaAfter;
    }

    // An open context with `driver`, or libcanberra's own choice for none; null, told as
    // `failure`, if it will not open.
    ca_context *openContext(const char *driver, const char *failure)
    {
        ca_context *context = nullptr;
        if (const int result = m_ca->contextCreate(&context); result != CA_SUCCESS) {
            logOnce("no libcanberra context", result, m_ca->strerror(result));
            return nullptr;
        }
        if (driver)
            m_ca->contextSetDriver(context, driver);
        m_ca->contextChangeProps(context, CA_PROP_APPLICATION_NAME, "Quarnel",
                                 CA_PROP_APPLICATION_ID, quarnel::appId,
                                 CA_PROP_APPLICATION_ICON_NAME, quarnel::appId, nullptr);
        if (const int result = m_ca->contextOpen(context); result != CA_SUCCESS) {
            logOnce(failure, result, m_ca->strerror(result));
            m_ca->contextDestroy(context);
            return nullptr;
        }
        return context;
    }

    // A server that is away stays away for many ticks: each failure is told once, not with
    // every tick that meets it.
    void logOnce(const char *what, int error, const char *reason)
    {
        if (m_logged.emplace(what, error).second)
            qCWarning(soundLog, "%s: %s", what, reason);
    }

    static void ended(ca_context *, std::uint32_t id, int, void *self)
    {
        static_cast<CanberraOutput *>(self)->m_finished(id);
    }

    QByteArray m_wavFile;
    int m_fdError = 0; // why the memory file could not be made
    std::chrono::milliseconds m_retryAlsaAfter;
    int m_fd = -1;
    std::string m_path;
    std::optional<Canberra> m_ca;
    ca_context *m_context = nullptr;
    bool m_onAlsa = false; // m_context is ALSA's, the fallback
    std::optional<Clock::time_point> m_alsaFailedAt;
    Finished m_finished;
    std::set<std::pair<std::string, int>> m_logged; // the failures told already
};

} // namespace

std::unique_ptr<TickOutput> createCanberraOutput(QByteArray wavFile,
                                                 std::chrono::milliseconds retryAlsaAfter)
{
    return std::make_unique<CanberraOutput>(std::move(wavFile), retryAlsaAfter);
}

std::unique_ptr<TickQueue> createTickSound(const QString &resourcePath)
{
    return std::make_unique<TickQueue>(createCanberraOutput(embeddedTickFile(resourcePath)));
}

} // namespace quarnel::sound
