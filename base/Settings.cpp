#include "base/Settings.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include "base/DecimalText.h"
#include "base/Edition.h"

namespace quarn {

std::string outputFolder;
int pspFileNumber = 0;
int recordMode = 0;
int shutDownWhenDone = 0;
int autoLoad = 0;
int needFast = 0;
int checkForUpdates = 1;
int deinterlaceMode = 0;
std::string versionText;
std::string updateHost;

namespace {

// A stored text must fit a 512-byte buffer with its terminating zero, or it does not load.
constexpr std::size_t kReadBufferBytes = 512;

// A lock beside the store older than this was left behind.
constexpr int kStaleLockMs = 2000;

// A lock file whose process is gone from this machine, or older than kStaleLockMs (also one
// that names no process: a writer names itself within microseconds of making it).
bool LockLeftBehind(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) return false;
    QLockFile probe(path);
    qint64 pid = 0;
    QString host;
    QString application;
    if (probe.getLockInfo(&pid, &host, &application) && (host.isEmpty() || host == QSysInfo::machineHostName()) &&
        pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    return std::abs(file.lastModified().msecsTo(QDateTime::currentDateTime())) > kStaleLockMs;
}

// Key path as stored: "\Output\Output Folder" -> "Output/Output Folder".
QString KeyPath(std::string_view parentPath, std::string_view keyName)
{
    QString path = QString::fromUtf8(parentPath.data(), static_cast<qsizetype>(parentPath.size()));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path + QString::fromUtf8(keyName.data(), static_cast<qsizetype>(keyName.size()));
}

// The settings file is read and written only when it is a plain file (or not there yet): a
// FIFO would block the reading for good, a device or folder is none of ours. Said once.
bool SettingsFileUsable()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(SettingsFilePath(), error);
    if (error || !fs::exists(status) || fs::is_regular_file(status)) return true;
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr, "quarn: %s is not a plain file; the settings' defaults are used and nothing is stored\n",
                     SettingsFilePath().c_str());
    }
    return false;
}

// Writers hold the lock beside the settings file for milliseconds; one older than two seconds was
// left behind (a crash, another machine sharing the home folder, a reused process number), and
// waiting out the store's own 30-second limit would stall every change. A live writer's lock is
// waited for; only a lock that was really left behind is taken over, and that is said. False
// when a live writer keeps it.
bool TakeStaleLock()
{
    const QString path = QString::fromStdString(SettingsFilePath()) + QStringLiteral(".lock");
    QLockFile lock(path);
    lock.setStaleLockTime(kStaleLockMs);
    const bool leftBehind = LockLeftBehind(path);
    // A lock left behind is taken over at once; one a live writer holds (also one that took the
    // place of the stale one meanwhile) is waited for.
    if (lock.tryLock(3000)) {  // unlocked at once, on leaving
        if (leftBehind) std::fprintf(stderr, "quarn: took over the lock left beside %s\n", SettingsFilePath().c_str());
        return true;
    }
    // No lock to take (the folder is not made yet, or cannot be written): the store says.
    if (lock.error() != QLockFile::LockFailedError) return true;
    std::fprintf(stderr, "quarn: %s.lock is held; the setting was not stored\n", SettingsFilePath().c_str());
    return false;
}

std::optional<std::string> ReadText(QSettings* store, const QString& key)
{
    if (!store) return std::nullopt;
    const QVariant value = store->value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    // An unquoted comma in a hand-edited file reads back as a list; it was one text.
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    std::string bytes = text.toStdString();
    if (bytes.size() + 1 > kReadBufferBytes) {
        return std::nullopt;
    }
    return bytes;
}

std::string LoadText(QSettings* store, const char* key, const std::string& fallback)
{
    return ReadText(store, QString::fromUtf8(key)).value_or(fallback);
}

int LoadNumber(QSettings* store, const char* key, int fallback)
{
    const std::optional<std::string> text = ReadText(store, QString::fromUtf8(key));
    return text ? ReadDecimal(*text) : fallback;
}

}  // namespace

std::string SettingsFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (config + QStringLiteral("/Quarn/") +
            QString::fromUtf8(CurrentEdition().productName.data(),
                              static_cast<qsizetype>(CurrentEdition().productName.size())) +
            QStringLiteral(".conf"))
        .toStdString();
}

std::string DefaultOutputFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (qEnvironmentVariableIsEmpty("HOME")) {
        // Without HOME the desktop's folders resolve under "/" ("//Videos"): the account's own
        // home folder is where the user looks.
        const passwd* account = ::getpwuid(::getuid());
        if (account && account->pw_dir && *account->pw_dir) {
            folder = QString::fromLocal8Bit(account->pw_dir) + QStringLiteral("/Videos");
        }
    }
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder.toStdString();
}

void LoadStoredSettings()
{
    std::optional<QSettings> file;
    if (SettingsFileUsable()) file.emplace(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    QSettings* store = file ? &*file : nullptr;
    outputFolder = LoadText(store, "Output/Output Folder", DefaultOutputFolder());
    pspFileNumber = LoadNumber(store, "Output/PSP File Number", 10001);
    // A negative number would name "MAQ-7.MP4", which a PSP does not list: the count starts again.
    if (pspFileNumber < 0) pspFileNumber = 10001;
    recordMode = LoadNumber(store, "Output/Record Mode", 0);
    shutDownWhenDone = LoadNumber(store, "ShutDown", 0);
    autoLoad = LoadNumber(store, "AutoLoad", 0);
    needFast = LoadNumber(store, "NeedFast", 1);
    checkForUpdates = LoadNumber(store, "CheckForUpdates", 1);
    deinterlaceMode = LoadNumber(store, "Output/Deinterlace", 0);
    if (deinterlaceMode < 0 || deinterlaceMode > 2) deinterlaceMode = 0;
    versionText = LoadText(store, "General/Version", "2009.01.01");
    updateHost = LoadText(store, "General/Update Host", std::string(kMakerHost));
}

bool WriteSetting(std::string_view parentPath, std::string_view keyName, std::string_view value)
{
    if (!SettingsFileUsable() || !TakeStaleLock()) return false;
    QSettings store(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    store.setValue(KeyPath(parentPath, keyName),
                   QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    store.sync();
    return store.status() == QSettings::NoError;
}

bool TakeStoredNumber(std::string_view parentPath, std::string_view keyName, int fallback,
                      const std::function<std::optional<int>(int stored)>& take)
{
    if (!SettingsFileUsable()) return take(fallback).has_value();
    // Its own lock: the store's lock is taken by the store itself while it writes.
    QLockFile numberLock(QString::fromStdString(SettingsFilePath()) + QStringLiteral(".number.lock"));
    numberLock.setStaleLockTime(10000);
    QDir().mkpath(QFileInfo(QString::fromStdString(SettingsFilePath())).absolutePath());
    const bool locked = numberLock.tryLock(15000);
    if (!locked && numberLock.error() == QLockFile::LockFailedError) {
        std::fprintf(stderr, "quarn: %s.number.lock is held; the number is taken without it\n",
                     SettingsFilePath().c_str());
    }
    int stored = fallback;
    {
        QSettings store(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
        store.sync();  // what another process stored since
        const QString key = KeyPath(parentPath, keyName);
        if (const std::optional<std::string> text = ReadText(&store, key)) stored = ReadDecimal(*text);
    }
    const std::optional<int> next = take(stored);
    if (!next) return false;
    WriteSetting(parentPath, keyName, std::to_string(*next));
    return true;
}

}  // namespace quarn
