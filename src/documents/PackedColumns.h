#pragma once
// Per-node numbers of the parsed tree, stored in as few bytes as their values
// allow.
//
// PackedColumn: values appended one by one, sealed in groups of 2^GroupBits. A
// sealed group keeps its smallest value and each value's distance from it in
// the fewest whole bytes that hold the largest distance (0, 1, 2, 4 or 8). Values
// that stay close within a group (offsets in document order, line numbers,
// depths, a long list's common parent) cost a byte or two, or nothing at all;
// values that jump cost no more than they would in full.
//
// EscapedColumn: values that may be set after they were appended (an element's
// end, known when it closes), kept in a narrow unsigned type; a value too large
// for it goes to a side table looked up by binary search.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace kivora {

template <unsigned GroupBits = 8>
class PackedColumn {
public:
    std::size_t size() const { return count_; }

    std::uint64_t operator[](std::size_t i) const {
        const std::size_t g = i >> GroupBits;
        if (g >= groups_.size()) return tail_[i & kMask];
        const Group& group = groups_[g];
        const unsigned char* at = bytes_.data() + group.offset + (i & kMask) * group.width;
        switch (group.width) {
        case 0: return group.base;
        case 1: return group.base + at[0];
        case 2: return group.base + read<std::uint16_t>(at);
        case 4: return group.base + read<std::uint32_t>(at);
        default: return group.base + read<std::uint64_t>(at);
        }
    }

    void push(std::uint64_t value) {
        tail_.push_back(value);
        ++count_;
        if (tail_.size() == kGroup) seal();
    }

    // Room for `count` values at their widest: pages reserved but never written
    // cost no memory, and the bytes never move while they grow.
    void reserve(std::size_t count) {
        bytes_.reserve(count * sizeof(std::uint64_t));
        groups_.reserve(count / kGroup + 1);
        tail_.reserve(kGroup);
    }

    // Seals the last, partial group. The room reserved and not used stays: it
    // was never written, so it holds no memory, and giving it back would copy
    // the column into memory that has to be faulted in afresh.
    void finish() {
        if (!tail_.empty()) seal();
        tail_ = {};
    }

    std::size_t heapBytes() const {
        return bytes_.capacity() + groups_.capacity() * sizeof(Group) + tail_.capacity() * sizeof(std::uint64_t);
    }

private:
    static constexpr std::size_t kGroup = std::size_t{1} << GroupBits;
    static constexpr std::size_t kMask = kGroup - 1;

    struct Group {
        std::uint64_t base;
        std::uint64_t offset : 56;  // into bytes_
        std::uint64_t width : 8;    // bytes a value
    };

    template <class T>
    static std::uint64_t read(const unsigned char* at) {
        T v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }

    void seal() {
        const auto [lo, hi] = std::minmax_element(tail_.begin(), tail_.end());
        const std::uint64_t base = *lo, span = *hi - *lo;
        const unsigned width = span == 0 ? 0 : span <= 0xFF ? 1 : span <= 0xFFFF ? 2 : span <= 0xFFFFFFFFu ? 4 : 8;
        groups_.push_back({base, bytes_.size(), width});
        const std::size_t at = bytes_.size();
        bytes_.resize(at + tail_.size() * width);
        unsigned char* out = bytes_.data() + at;
        for (const std::uint64_t value : tail_) {
            const std::uint64_t distance = value - base;
            switch (width) {
            case 0: break;
            case 1: *out = static_cast<unsigned char>(distance); break;
            case 2: write(out, static_cast<std::uint16_t>(distance)); break;
            case 4: write(out, static_cast<std::uint32_t>(distance)); break;
            default: write(out, distance); break;
            }
            out += width;
        }
        tail_.clear();
    }

    template <class T>
    static void write(unsigned char* at, T v) {
        std::memcpy(at, &v, sizeof v);
    }

    std::size_t count_ = 0;
    std::vector<unsigned char> bytes_;  // the sealed groups' distances
    std::vector<Group> groups_;
    std::vector<std::uint64_t> tail_;   // the values after the last sealed group, in full
};

template <class Narrow>
class EscapedColumn {
public:
    std::size_t size() const { return narrow_.size(); }

    std::uint64_t operator[](std::size_t i) const {
        const Narrow v = narrow_[i];
        if (v != kEscape) return v;
        const auto it = std::lower_bound(wide_.begin(), wide_.end(), i,
                                         [](const auto& entry, std::size_t node) { return entry.first < node; });
        return it->second;
    }

    void push(std::uint64_t value) {
        narrow_.push_back(0);
        set(narrow_.size() - 1, value);
    }

    // Sets a value appended as 0 before. Values set out of order are found only
    // after finish().
    void set(std::size_t i, std::uint64_t value) {
        if (value < kEscape) {
            narrow_[i] = static_cast<Narrow>(value);
            return;
        }
        narrow_[i] = kEscape;
        wide_.emplace_back(i, value);
    }

    void reserve(std::size_t count) { narrow_.reserve(count); }

    // Sorts the side table; like PackedColumn's, the room reserved stays.
    void finish() { std::sort(wide_.begin(), wide_.end()); }

    std::size_t heapBytes() const {
        return narrow_.capacity() * sizeof(Narrow) + wide_.capacity() * sizeof(std::pair<std::size_t, std::uint64_t>);
    }

private:
    static constexpr Narrow kEscape = std::numeric_limits<Narrow>::max();

    std::vector<Narrow> narrow_;
    std::vector<std::pair<std::size_t, std::uint64_t>> wide_;  // (index, value) of the values too large
};

} // namespace kivora
