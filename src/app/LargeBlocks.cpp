// Large blocks on huge pages.
//
// Opening a large document touches tens of megabytes of fresh memory at once
// (the file's bytes, the tree's captions and nodes, the line index). Faulted
// in 4 KiB at a time that costs more CPU than reading the document does, so
// blocks of 2 MiB and more ask the kernel for transparent huge pages: 2 MiB a
// fault. The system's setting decides ("madvise", the usual default, honours
// the request; "never" ignores it). Memory stays with malloc and free, so the
// library's operator delete releases these blocks like any other.
#include <sys/mman.h>
#include <stdlib.h>  // posix_memalign

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{2} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void* allocate(std::size_t size) {
    if (size < kLargeBlock) return std::malloc(size == 0 ? 1 : size);
    // A large block starts on a huge page: vectors reserved large and filled
    // from the front (the tree's columns, the file's bytes) write their first
    // megabytes there, which a block starting anywhere else would fault in
    // 4 KiB at a time. free() takes it back like any other.
    void* block = nullptr;
    if (::posix_memalign(&block, kHugePage, size) != 0) return nullptr;
    // The whole huge pages of the block. Most blocks this size are fresh
    // mappings of malloc's, not yet touched; for one that malloc reuses the
    // request changes nothing but the size of the pages still to come.
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHugePage - 1);
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    if (end > begin) ::madvise(block, end - begin, MADV_HUGEPAGE);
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
