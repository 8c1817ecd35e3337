#include "ShellOpen.h"

#include "ProgramSearch.h"

#include <QFileInfo>
#include <QProcess>

namespace velmor::platform {

namespace {

// The helper is looked up here, never by QProcess: Qt's own search would take "." in PATH as the current folder.
bool startDetached(const QString& program, const QStringList& arguments) {
    const QString found = findProgramOnPath(program);
    return !found.isEmpty() && QProcess::startDetached(found, arguments);
}

ShellOpener& opener() {
    static ShellOpener current = startDetached;
    return current;
}

} // namespace

void setShellOpener(ShellOpener o) { opener() = o ? std::move(o) : ShellOpener(startDetached); }

void resetShellOpener() { opener() = startDetached; }

bool isWebLink(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme(); // QUrl lower-cases the scheme
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isShellOpenable(const QUrl& url) {
    if (url.isLocalFile()) return !url.toLocalFile().isEmpty() && url.host().isEmpty();
    return isWebLink(url);
}

bool shellOpenUrl(const QUrl& url) {
    if (!isShellOpenable(url)) return false;
    // FullyEncoded keeps spaces and controls out of the argument; the scheme prefix keeps it from reading as an option.
    return opener()(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

bool shellOpenFile(const QString& path) {
    if (path.isEmpty()) return false;
    return shellOpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool shellOpenWebLink(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    return isWebLink(url) && shellOpenUrl(url);
}

} // namespace velmor::platform
