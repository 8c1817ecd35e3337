#pragma once
// The shell's "open" for documents, mail and web links: xdg-open with the address as one argument, never a shell
// command line; xdg-open is found along the absolute entries of PATH only (ProgramSearch.h), never in the current
// folder. Only file, http, https and mailto addresses are passed on; anything else could start a program or a
// desktop entry through xdg-open's scheme handlers.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace velmor::platform {

// Starts program with arguments, detached; true when it started. Tests replace it to see what would be opened.
using ShellOpener = std::function<bool(const QString& program, const QStringList& arguments)>;

void setShellOpener(ShellOpener opener);
void resetShellOpener();

// True for file, http, https and mailto URLs that carry something to open.
bool isShellOpenable(const QUrl& url);
// True for absolute http, https and mailto URLs: what a link shown to the user may open.
bool isWebLink(const QUrl& url);

// Opens url with the user's preferred program; false (nothing started) when refused or when starting failed.
bool shellOpenUrl(const QUrl& url);
// Opens a local file or folder by its path.
bool shellOpenFile(const QString& path);
// Opens a link shown to the user (possibly text from outside): only http, https and mailto.
bool shellOpenWebLink(const QString& address);

} // namespace velmor::platform
