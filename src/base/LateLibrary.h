#pragma once
// A shared library opened the first time one of its functions is wanted, not
// when the program starts. The update check's libcurl and libcrypto pulled in
// 26 of the 80 libraries the program loaded (TLS, Kerberos, LDAP, SSH …),
// whose loading and relocation cost every start about 12 ms of processor
// time, for a check that most runs never make.

#include <mutex>

namespace kivora {

class LateLibrary {
public:
    // soname: the name the library is loaded by (libcurl.so.4); its pointer must outlive this.
    explicit LateLibrary(const char* soname) : soname_(soname) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // The library's function of that name as type F; null when the library or
    // the function cannot be found. The library is opened at the first call
    // (from any thread) and stays open until the program ends.
    template <class F>
    F function(const char* name) {
        return reinterpret_cast<F>(symbol(name));
    }
    // True when the library could be opened.
    bool available();

private:
    void* symbol(const char* name);
    void* handle();
    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

} // namespace kivora
