// Large blocks on huge pages.
//
// Opening a large document touches tens of megabytes of fresh memory at once
// (the file's bytes, the tree's captions and nodes, the line index). Faulted
// in 4 KiB at a time that costs more CPU than reading the document does, so
// blocks of 4 MiB and more ask the kernel for transparent huge pages: 2 MiB a
// fault. The system's setting decides ("madvise", the usual default, honours
// the request; "never" ignores it). Memory stays with malloc and free, so the
// library's operator delete releases these blocks like any other.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void* allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block && size >= kLargeBlock) {
        // The whole huge pages inside the block. Most blocks this size are fresh
        // mappings of malloc's, not yet touched; for one that malloc reuses the
        // request changes nothing but the size of the pages still to come.
        const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHugePage - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    return block;
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
#endif
