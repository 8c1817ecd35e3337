#pragma once
// The user's folders, decided once for the program, its components and every plug-in.
//
// Base folders follow the XDG base-directory rules: $XDG_CONFIG_HOME, $XDG_DATA_HOME or $XDG_CACHE_HOME when it holds
// an absolute path, else $HOME/.config, $HOME/.local/share or $HOME/.cache; an empty or relative value counts as
// unset. The home folder is $HOME when that is absolute, else the one the password database gives this user. Paths
// come without a trailing "/" (the root stays "/"); an empty text means there is no home to build on.
//
// A private folder lies below a base folder and only this user may enter it: the base and every folder below it are
// created with mode 0700 where missing; each folder below the base must be a real folder (never a symbolic link)
// owned by this user, and the last one gets mode 0700. Anything else gives an empty text; nothing is followed below
// the base, and nothing is changed but the mode of the last folder.

#include <string>
#include <string_view>

namespace velmor::platform {

enum class XdgBase { Config, Data, Cache };

// $HOME when absolute, else this user's entry in the password database; empty when neither gives an absolute path.
std::string userHome();

// The base folder from the environment.
std::string xdgBaseFolder(XdgBase base);

// The rule alone: value is the variable's value, home the home folder; empty when neither gives an absolute path.
std::string xdgBaseFolderFrom(XdgBase base, std::string_view value, std::string_view home);

// base + "/" + below made private as described above. below names one or more folders ("velmor/tmp"); an empty
// below, an empty or "." or ".." part, or a base that is not absolute gives an empty text.
std::string privateFolder(const std::string& base, std::string_view below);

// The private default folder for temporary files: privateFolder of the cache base and "velmor/tmp".
std::string defaultTempFolder();

} // namespace velmor::platform
