#include "base/LateLibrary.h"

#include <dlfcn.h>

namespace kivora {

void* LateLibrary::handle() {
    // RTLD_LOCAL: its symbols stay its own and never stand in for another library's.
    std::call_once(opened_, [this] { handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
    return handle_;
}

bool LateLibrary::available() { return handle() != nullptr; }

void* LateLibrary::symbol(const char* name) {
    void* const library = handle();
    return library ? ::dlsym(library, name) : nullptr;
}

} // namespace kivora
