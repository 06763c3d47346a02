#pragma once
// Program-wide folders fixed when the main window is created.

#include <filesystem>
#include <string>

namespace kivora {

// Folder of the running executable, with a trailing '/'.
std::string appDir();

// The running executable's file name without extension ("kivora").
std::string executableBaseName();

// The user's home folder: HOME when it is an absolute path, else the one the
// password database gives for this user; empty when neither is known.
std::string homeDir();

// The per-user configuration folder ($XDG_CONFIG_HOME when absolute, else
// .config in homeDir()) + the executable's base name + '/'; empty when there is
// no home folder. Not created here.
std::string configDirFor(const std::string& executableBaseName);

// Creates a folder with its parents, the folder itself with mode 0700; throws
// std::runtime_error on failure.
void createFolder(const std::string& folder);

// True when folder is our own: a real directory (not a link) owned by this user
// that others cannot write.
bool isOwnFolder(const std::string& folder);

// A random whole number from 0 to 999999, as used in temporary PDF names.
int randomPdfNumber();

} // namespace kivora
