#pragma once
// Headless commands on the embedded PDF:
//   kivora --extract-pdf FILE OUT.pdf
//   kivora --render FILE OUT.png [--page N] [--zoom Z]

#include <string>
#include <vector>

namespace kivora {

// args[0] is the command itself. Exit status: 0 done, 1 failed (reason on
// stderr), 2 wrong arguments.
int runExtractPdfCommand(const std::vector<std::string>& args);
int runRenderCommand(const std::vector<std::string>& args);

} // namespace kivora
