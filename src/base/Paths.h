#pragma once
// Program-wide folders fixed when the main window is created.

#include <filesystem>
#include <string>

namespace kivora {

// Folder of the running executable, with a trailing '/'.
std::string appDir();

// The running executable's file name without extension ("kivora").
std::string executableBaseName();

// Base temporary folder: TEMP, else TMP, else TMPDIR, else the system's, with '/'.
std::string baseTempDir();

// The private per-user temporary folder inside the base one: "kivora-" + uid,
// mode 0700. An existing folder is used only when it is a real directory owned
// by the user with mode 0700; otherwise a fresh private folder is made.
// Throws std::runtime_error when no private folder can be made.
std::string privateTempDir(const std::string& base);

// The per-user configuration folder ($XDG_CONFIG_HOME or ~/.config) + the
// executable's base name + '/'. Not created here.
std::string configDirFor(const std::string& executableBaseName);

// Creates a folder with its parents; throws std::runtime_error on failure.
void createFolder(const std::string& folder);

// A random whole number from 0 to 999999, as used in temporary PDF names.
int randomPdfNumber();

} // namespace kivora
