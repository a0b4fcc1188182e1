// The platform layer on real files, real libraries and the real clock. Windows and macOS
// branches are not run here; what each does is written beside it in app/platform.h.
#include "app/platform.h"
#include "app/platform_linux.h"
#include "child_process.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform = quarnel::platform;
using namespace Qt::StringLiterals;
using namespace quarnel::testing;

namespace {

// Kinds of entry makeEntry can create. HiddenFile is handled exactly like File; only the
// leading-dot name the caller passes makes it hidden on Linux.
enum class Entry { Nothing, File, HiddenFile, Folder, LinkToFile, DanglingLink };

// Makes `name` in `folder` as the given kind of entry; returns its path.
QString makeEntry(const QString &folder, const QString &name, Entry entry)
{
    // The path is built before the switch so that Entry::Nothing still returns the path of a name
    // that does not exist, which the presence test needs for its "nothing" row.
    const QString path = QDir(folder).filePath(name);
    switch (entry) {
    case Entry::Nothing:
        break;
    case Entry::File:
    case Entry::HiddenFile: {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        break;
    }
    case Entry::Folder:
        QDir(folder).mkdir(name);
        break;
    case Entry::LinkToFile:
        // A link is made by first creating a sibling file named "target" and then linking to it by
        // its full path, so the link resolves to a real file.
        makeEntry(folder, QStringLiteral("target"), Entry::File);
        QFile::link(QDir(folder).filePath(QStringLiteral("target")), path);
        break;
    case Entry::DanglingLink:
        // The target "nowhere" is never created, so this link resolves to nothing while the link
        // itself still occupies the name.
        QFile::link(QDir(folder).filePath(QStringLiteral("nowhere")), path);
        break;
    }
    return path;
}

// A file that cannot be opened reads as an empty QByteArray, so a missing file and an empty one
// compare the same. Later checks rely on this when no mark file was written.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// This process's children, running or ended but not yet waited for.
int childCount()
{
    // Every process's stat file is scanned for a parent pid equal to ours. Ended children that
    // were never waited for still have a /proc entry with that parent, so they are counted.
    int count = 0;
    const QString self = QString::number(::getpid());
    // Directories in /proc that are not processes have no stat file. contentOf gives them an empty
    // array, which splits into a single field and fails the size check below.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &process : processes) {
        const QByteArray stat = contentOf(QStringLiteral("/proc/%1/stat").arg(process));
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // After the last ')' plus the following space, fields[0] is the state and fields[1] the
        // parent pid. For "1234 (a (b)) S 987 ...", the rest reads "S 987 ...", so fields[1] is
        // "987".
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            ++count;
    }
    return count;
}

} // namespace

// Registering Entry as a metatype lets it serve as a QTest data column through addColumn<Entry>
// and QFETCH.
Q_DECLARE_METATYPE(Entry)

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data fills a table that QtTest uses to run the slot of the same name
    // once per row.
    void programFolderHasNoTrailingSeparator_data();
    void programFolderHasNoTrailingSeparator();
    void programFolderIsTheProgramsFolder();
    void programFolderComesFromTheLinkAlone_data();
    void programFolderComesFromTheLinkAlone();
    void presenceCountsEveryKindOfEntry_data();
    void presenceCountsEveryKindOfEntry();
    void linuxHasNoHiddenAttribute();
    void syncToDiskSaysWhyItFailed_data();
    void syncToDiskSaysWhyItFailed();
    void libraryFileLoadsOnlyThatFile_data();
    void libraryFileLoadsOnlyThatFile();
    void bareNameIsNotLookedForInTheWorkingDirectory();
    void tickCountIsMillisecondsSinceBoot();
    void webUrlAddsTheSchemeOnlyWhereMissing_data();
    void webUrlAddsTheSchemeOnlyWhereMissing();
    void webAddressGoesUnchangedToTheOpener();
    void webAddressOpensSilentlyWithoutABrowser_data();
    void webAddressOpensSilentlyWithoutABrowser();
    void everyLauncherIsWaitedFor();
    void launcherIsFoundInAbsoluteFoldersOnly_data();
    void launcherIsFoundInAbsoluteFoldersOnly();
    void launcherNeverRunsFromTheWorkingDirectory_data();
    void launcherNeverRunsFromTheWorkingDirectory();
};

void PlatformTest::programFolderHasNoTrailingSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a folder") << "/opt/quarnel"
                              << "/opt/quarnel";
    // A root loses its only separator and becomes empty, so appending "/" and a name gives back
    // "/name".
    QTest::newRow("Unix root") << "/"
                               << "";
    // A drive root keeps its letter and colon, with either separator, so "C:" plus "/" plus a name
    // is again a path on that drive.
    QTest::newRow("drive root") << "C:/"
                                << "C:";
    QTest::newRow("drive root, native") << "C:\\"
                                        << "C:";
    QTest::newRow("drive folder") << "C:/Program Files/Quarnel"
                                  << "C:/Program Files/Quarnel";
}

void PlatformTest::programFolderHasNoTrailingSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(platform::withoutTrailingSeparator(folder), expected);
}

void PlatformTest::programFolderIsTheProgramsFolder()
{
    // programFolder returns an optional, so Qt's own answer is wrapped in one for the comparison.
    QCOMPARE(platform::programFolder(), std::optional(QCoreApplication::applicationDirPath()));
}

void PlatformTest::programFolderComesFromTheLinkAlone_data()
{
    // target: what the link /proc/self/exe stands for holds; "-" for no link at all, "=" for a
    // plain file in its place.
    QTest::addColumn<QByteArray>("target");
    // An empty optional means the folder could not be found. An optional that holds an empty
    // string is the root case, as in the row for a program at "/".
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::newRow("a program in a folder")
        << QByteArray("/opt/quarnel/quarnel") << std::optional<QString>(u"/opt/quarnel"_s);
    QTest::newRow("a program at the root")
        << QByteArray("/quarnel") << std::optional<QString>(QString());
    // The " (deleted)" suffix is what Linux shows in the exe link once the binary has been
    // removed. The expected folder is the same as if the suffix were not there.
    QTest::newRow("a program since deleted") << QByteArray("/opt/quarnel/quarnel (deleted)")
                                             << std::optional<QString>(u"/opt/quarnel"_s);
    // The path is 1 + 300 + 8 = 309 bytes long. chopped(8) removes the trailing "/quarnel",
    // leaving "/" and the 300 'd's as the folder.
    const QByteArray deep = "/" + QByteArray(300, 'd') + "/quarnel";
    QTest::newRow("a path longer than a first guess")
        << deep << std::optional<QString>(QString::fromLatin1(deep.chopped(8)));
    QTest::newRow("a relative path") << QByteArray("quarnel") << std::optional<QString>();
    QTest::newRow("no link: no /proc") << QByteArray("-") << std::optional<QString>();
    QTest::newRow("a file, not a link") << QByteArray("=") << std::optional<QString>();
}

void PlatformTest::programFolderComesFromTheLinkAlone()
{
    QFETCH(QByteArray, target);
    QFETCH(std::optional<QString>, folder);
    // A symlink named "exe" in a temporary folder stands in for /proc/self/exe. symlink accepts
    // targets that do not exist, so any text can be set as the target.
    QTemporaryDir links;
    // folderOfLinkTarget takes the link path as local 8-bit bytes, which is what QFile::encodeName
    // produces.
    const QByteArray link = QFile::encodeName(links.filePath(QStringLiteral("exe")));
    if (target == "=")
        makeEntry(links.path(), QStringLiteral("exe"), Entry::File);
    else if (target != "-")
        QCOMPARE(::symlink(target.constData(), link.constData()), 0);
    // With "-" nothing is created at the link path. With "=" a plain file sits there, so the link
    // cannot be read.
    QCOMPARE(platform::folderOfLinkTarget(link), folder);
}

void PlatformTest::presenceCountsEveryKindOfEntry_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    QTest::newRow("nothing") << Entry::Nothing << "SkinH_EL.dll" << false;
    QTest::newRow("file") << Entry::File << "SkinH_EL.dll" << true;
    QTest::newRow("hidden file") << Entry::HiddenFile << ".SkinH_EL.dll" << true;
    QTest::newRow("folder") << Entry::Folder << "SkinH_EL.dll" << true;
    QTest::newRow("link to a file") << Entry::LinkToFile << "SkinH_EL.dll" << true;
    QTest::newRow("dangling link") << Entry::DanglingLink << "SkinH_EL.dll" << true;
}

void PlatformTest::presenceCountsEveryKindOfEntry()
{
    QFETCH(Entry, entry);
    QFETCH(QString, name);
    QFETCH(bool, present);
    QTemporaryDir folder;
    // The created entry sits in a fresh temporary folder, so nothing else there can make the name
    // look present.
    QCOMPARE(platform::entryExists(makeEntry(folder.path(), name, entry)), present);
}

void PlatformTest::linuxHasNoHiddenAttribute()
{
    QTemporaryDir folder;
    const QString path = makeEntry(folder.path(), QStringLiteral("SkinH_EL.dll"), Entry::File);
    struct stat before
    {};
    // The mode and change time are recorded before the call. Any chmod or other metadata change
    // made by setHiddenAttribute would show up in them.
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &before), 0);
    // On Linux the call reports that no hidden attribute was set.
    QVERIFY(!platform::setHiddenAttribute(path));
    struct stat after
    {};
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    // Only the nanosecond part of the change time is compared. A metadata change made within the
    // same second would still move it.
    QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

void PlatformTest::syncToDiskSaysWhyItFailed_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("reason");
    // An empty reason means the sync succeeded.
    QTest::newRow("an open file") << true << QString();
    // A QFile that is not open has no descriptor. The expected reason is the system's text for
    // EBADF, the error a sync on a bad descriptor gives.
    QTest::newRow("a file not open") << false << QString::fromLocal8Bit(std::strerror(EBADF));
}

void PlatformTest::syncToDiskSaysWhyItFailed()
{
    QFETCH(bool, open);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QFile file(makeEntry(folder.path(), QStringLiteral("file"), Entry::File));
    // makeEntry closes the file it wrote, so in the "not open" row the QFile has never been
    // opened.
    if (open)
        QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(platform::syncToDisk(file), reason);
}

void PlatformTest::libraryFileLoadsOnlyThatFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("loads");
    QTest::newRow("our library") << "library" << true;
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a file that is no library") << "text" << false;
    // QLibrary on its own tries name variants such as a "lib" prefix and a ".so" suffix. This row
    // checks that loadLibraryFile loads no such neighbour when the exact file is missing.
    QTest::newRow("nothing, but a lib…so of the same name beside it") << "lib-variant" << false;
}

void PlatformTest::libraryFileLoadsOnlyThatFile()
{
    QFETCH(QString, entry);
    QFETCH(bool, loads);
    QTemporaryDir folder;
    // Every row asks for the same path. Only what is placed there, or beside it, changes.
    const QString path = folder.filePath(QStringLiteral("SkinH_EL.dll"));
    if (entry == u"library")
        QVERIFY(QFile::copy(QStringLiteral(QUARNEL_RECORDING_LIBRARY), path));
    else if (entry == u"folder")
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("SkinH_EL.dll")));
    else if (entry == u"text")
        makeEntry(folder.path(), QStringLiteral("SkinH_EL.dll"), Entry::File);
    else if (entry == u"lib-variant")
        QVERIFY(QFile::copy(QStringLiteral(QUARNEL_RECORDING_LIBRARY),
                            folder.filePath(QStringLiteral("libSkinH_EL.dll.so"))));

    const std::unique_ptr<QLibrary> library = platform::loadLibraryFile(path);
    QCOMPARE(library != nullptr, loads);
    if (library)
        QVERIFY(library->resolve("SkinH_AttachRes") != nullptr);
}

void PlatformTest::bareNameIsNotLookedForInTheWorkingDirectory()
{
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_RECORDING_LIBRARY),
                        folder.filePath(QStringLiteral("SkinH_EL.dll"))));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const std::unique_ptr<QLibrary> library =
        platform::loadLibraryByName(QStringLiteral("SkinH_EL.dll"));
    // The working directory is restored before the check, because a failing QVERIFY returns at
    // once and would leave the rest of the tests running in the temporary folder.
    QDir::setCurrent(previous);
    QVERIFY(library == nullptr);
    // With LD_LIBRARY_PATH pointing at the working directory, see tst_skin_deployment: the
    // dynamic linker reads it only when a process starts.
}

void PlatformTest::tickCountIsMillisecondsSinceBoot()
{
    QFile uptimeFile(QStringLiteral("/proc/uptime"));
    QVERIFY(uptimeFile.open(QIODevice::ReadOnly));
    const double uptime = uptimeFile.readAll().split(' ').value(0).toDouble();
    const std::uint32_t ticks = platform::tickCount();
    // Converting through 64 bits first keeps only the low 32 bits, the same wrap the tick count
    // has. For example, 5,000,000 s is 5,000,000,000 ms, which becomes 705,032,704.
    const auto expected = static_cast<std::uint32_t>(static_cast<std::uint64_t>(uptime * 1000));
    // Compared modulo 2^32, as the count wraps after 49.7 days.
    const std::uint32_t apart =
        ticks - expected < expected - ticks ? ticks - expected : expected - ticks;
    // A two-second margin allows for the time between reading /proc/uptime and calling tickCount.
    QVERIFY2(apart < 2000, qPrintable(QStringLiteral("%1 vs %2").arg(ticks).arg(expected)));
}

void PlatformTest::webUrlAddsTheSchemeOnlyWhereMissing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("bare host") << "quarnel.example"
                               << "http://quarnel.example";
    QTest::newRow("host and path") << "quarnel.example/a?b=c"
                                   << "http://quarnel.example/a?b=c";
    // The row with a port makes sure the host before a colon is not taken for a scheme.
    QTest::newRow("host and port") << "quarnel.example:8080"
                                   << "http://quarnel.example:8080";
    QTest::newRow("http") << "http://quarnel.example"
                          << "http://quarnel.example";
    QTest::newRow("https") << "https://quarnel.example/x"
                           << "https://quarnel.example/x";
}

void PlatformTest::webUrlAddsTheSchemeOnlyWhereMissing()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    QCOMPARE(platform::webUrl(address).toString(), url);
}

void PlatformTest::webAddressGoesUnchangedToTheOpener()
{
    QStringList opened;
    // setWebOpener returns the opener it replaces. The lambda collects addresses in place of
    // launching anything.
    const platform::WebOpener previous =
        platform::setWebOpener([&opened](const QString &address) { opened << address; });
    platform::openWebAddress(QStringLiteral("quarnel.example"));
    platform::openWebAddress(QStringLiteral("http://quarnel.example"));
    // The previous opener is put back before the comparison, so a failure cannot leave an opener
    // that refers to the dead local list.
    platform::setWebOpener(previous);
    QCOMPARE(opened, (QStringList{"quarnel.example", "http://quarnel.example"}));
}

void PlatformTest::webAddressOpensSilentlyWithoutABrowser_data()
{
    QTest::addColumn<QString>("platformName");
    // The launcher is the same under any display; both rows make sure no display-specific
    // handler (Qt's, say) comes between, and that the launcher's complaint goes nowhere.
    QTest::newRow("no URL handler at all") << "offscreen";
    QTest::newRow("X11, xdg-open without a browser") << "xcb";
}

void PlatformTest::webAddressOpensSilentlyWithoutABrowser()
{
    QFETCH(QString, platformName);
    QTemporaryDir folder;
    // An empty path means the helper could not be installed as the program in the folder.
    const QString program = installHelperAsProgram(folder.path());
    QVERIFY(!program.isEmpty());

    // A stand-in xdg-open that fails the way the real one does without a browser.
    QDir(folder.path()).mkdir(QStringLiteral("bin"));
    const QString called = folder.filePath(QStringLiteral("xdg-open-called"));
    QFile xdgOpen(folder.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(xdgOpen.open(QIODevice::WriteOnly));
    // The script records its first argument in the "called" file, prints a complaint on stderr and
    // exits with 3. The later checks require that neither the complaint nor the failure reaches
    // the program's output or exit code.
    xdgOpen.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n"
                                 "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                 "exit 3\n")
                      .arg(called)
                      .toUtf8());
    xdgOpen.close();
    // Read, write and execute for the owner only; being executable is what lets a PATH lookup run
    // the script.
    xdgOpen.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = childEnvironment(folder.path());
    environment.insert(QStringLiteral("PATH"),
                       folder.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platformName);
    QString command = program;
    QStringList arguments{QStringLiteral("web"), QStringLiteral("quarnel.example")};
    // For X11 the program runs under xvfb-run. "-a" lets it pick a free server number, and the
    // program with its arguments becomes xvfb-run's command.
    if (platformName == u"xcb") {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty())
            QSKIP("needs xvfb-run for an X server");
        arguments.prepend(program);
        arguments.prepend(QStringLiteral("-a"));
        command = xvfbRun;
    }
    const ChildRun run = runChild(command, arguments, folder.path(), environment);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // Standard output must be exactly "returned\n", so openWebAddress returned normally and
    // printed nothing of its own.
    QCOMPARE(run.out, QStringLiteral("returned\n"));
    QCOMPARE(run.err, QString());
    // xdg-open is not waited for; give it a moment to leave its mark.
    QTRY_VERIFY(QFileInfo::exists(called));
    QCOMPARE(contentOf(called), QByteArray("http://quarnel.example\n"));
}

void PlatformTest::everyLauncherIsWaitedFor()
{
    // The launcher can run as long as the browser it starts; once it ends, nothing of it may
    // stay behind in the process table however long Quarnel runs on.
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("bin"));
    const QString opened = folder.filePath(QStringLiteral("opened"));
    QFile xdgOpen(folder.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(xdgOpen.open(QIODevice::WriteOnly));
    xdgOpen.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
    xdgOpen.close();
    xdgOpen.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Starting from zero children means any child counted later was started by openWebAddress.
    QCOMPARE(childCount(), 0);
    const QByteArray path = qgetenv("PATH");
    // The launcher is looked up through this process's PATH when openWebAddress is called, so PATH
    // is changed for the two calls only and restored right after.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ":/usr/bin:/bin");
    platform::openWebAddress(QStringLiteral("quarnel.example"));
    // The space in this address must arrive at the launcher encoded as %20.
    platform::openWebAddress(QStringLiteral("https://example.org/a b"));
    qputenv("PATH", path);

    // The two launchers may run in either order, so both lines are awaited first and then sorted
    // before the comparison.
    QTRY_COMPARE(contentOf(opened).count('\n'), 2);
    QList<QByteArray> lines = contentOf(opened).trimmed().split('\n');
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, (QList<QByteArray>{"http://quarnel.example", "https://example.org/a%20b"}));
    // Once both scripts have ended, the child count must drop back to zero. A launcher that was
    // never waited for would stay in /proc with this process as its parent.
    QTRY_COMPARE(childCount(), 0);
}

void PlatformTest::launcherIsFoundInAbsoluteFoldersOnly_data()
{
    // PATH values; "<abs>" stands for an absolute folder with an xdg-open in it, "<none>" for
    // one without. The working directory holds ./xdg-open and bin/xdg-open.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("an absolute folder") << "<none>:<abs>" << true;
    // An empty PATH entry and "." both stand for the working directory, and "bin" is relative to
    // it. The working directory holds a launcher, yet none of these rows may find one.
    QTest::newRow("an empty entry at the end") << "<none>:" << false;
    QTest::newRow("an empty entry first") << ":<none>" << false;
    // An empty entry is skipped, not taken as the end of the list, so the absolute folder after it
    // is still searched.
    QTest::newRow("an empty entry between") << "<none>::<abs>" << true;
    QTest::newRow("\".\"") << ".:<none>" << false;
    QTest::newRow("a relative folder") << "bin:<none>" << false;
    QTest::newRow("empty") << "" << false;
}

void PlatformTest::launcherIsFoundInAbsoluteFoldersOnly()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    QTemporaryDir folder;
    const auto launcher = [](const QString &in) {
        QDir().mkpath(in);
        QFile file(in + QStringLiteral("/xdg-open"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        // Read and execute for the owner are enough for the launcher to be found as executable.
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    };
    launcher(folder.filePath(QStringLiteral("abs")));
    launcher(folder.filePath(QStringLiteral("cwd")));
    launcher(folder.filePath(QStringLiteral("cwd/bin")));
    QDir(folder.path()).mkdir(QStringLiteral("none"));
    // The placeholders become absolute folders inside the temporary folder. Entries like "." and
    // "bin" stay relative to the working directory set below.
    path.replace(QStringLiteral("<abs>"), folder.filePath(QStringLiteral("abs")));
    path.replace(QStringLiteral("<none>"), folder.filePath(QStringLiteral("none")));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.filePath(QStringLiteral("cwd"))));
    // The result is the full path of the launcher found, or an empty string when no absolute entry
    // holds one.
    const QString launcherPath = platform::urlLauncherPath(QFile::encodeName(path));
    QDir::setCurrent(previous);
    QCOMPARE(launcherPath, found ? folder.filePath(QStringLiteral("abs/xdg-open")) : QString());
}

void PlatformTest::launcherNeverRunsFromTheWorkingDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("launched");
    // The system's own folders hold no xdg-open on the test machines; see the check below.
    QTest::newRow("PATH=/usr/bin:/bin:") << "/usr/bin:/bin:" << false;
    QTest::newRow("a launcher after an empty entry") << ":<abs>" << true;
    QTest::newRow("a launcher after \".\"") << ".:<abs>" << true;
}

void PlatformTest::launcherNeverRunsFromTheWorkingDirectory()
{
    QFETCH(QString, path);
    QFETCH(bool, launched);
    // A real xdg-open in the system folders would make the first row start a browser and its
    // outcome meaningless.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open"),
                                        {QStringLiteral("/usr/bin"), QStringLiteral("/bin")})
             .isEmpty())
        QSKIP("this machine has an xdg-open of its own, which would start a browser");

    // Two recording launchers: a real one in an absolute folder, and one in the working
    // directory that must never run.
    QTemporaryDir folder;
    const QString marks = folder.filePath(QStringLiteral("marks"));
    const auto launcher = [&marks](const QString &in, const char *mark) {
        QDir().mkpath(in);
        QFile file(in + QStringLiteral("/xdg-open"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each launcher appends its own mark, so the file shows which launchers ran and how many
        // times.
        file.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(mark, marks).toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    };
    launcher(folder.filePath(QStringLiteral("abs")), "absolute");
    launcher(folder.filePath(QStringLiteral("cwd")), "working-directory");
    path.replace(QStringLiteral("<abs>"), folder.filePath(QStringLiteral("abs")));

    const QString previousFolder = QDir::currentPath();
    const QByteArray previousPath = qgetenv("PATH");
    QVERIFY(QDir::setCurrent(folder.filePath(QStringLiteral("cwd"))));
    qputenv("PATH", QFile::encodeName(path));
    platform::openWebAddress(QStringLiteral("quarnel.example"));
    qputenv("PATH", previousPath);
    QDir::setCurrent(previousFolder);

    if (launched)
        QTRY_COMPARE(contentOf(marks), QByteArray("absolute\n"));
    // A launcher from the working directory would have left its mark by now.
    QTest::qWait(300);
    // After the pause, the marks must be exactly the expected ones. Any "working-directory" line,
    // or a second mark, fails the check.
    QCOMPARE(contentOf(marks), launched ? QByteArray("absolute\n") : QByteArray());
    // Every launcher started here must have been waited for, so the child count returns to zero.
    QTRY_COMPARE(childCount(), 0);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationDirPath needs, without any GUI.
QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
