#pragma once
// Where each line of a block of text starts, in about two bytes a line.
//
// Lines are grouped by 256: a group keeps the offset of its first line and each
// line its distance from that, in 16 bits. A group that spans 64 KiB or more
// keeps full offsets for its lines instead. So a file of short lines, blank
// lines included, costs a small fraction of its own size, and finding a line is
// still two array reads.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kivora {

class LineStarts {
public:
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Where line i starts (i < count()).
    std::uint64_t start(std::size_t i) const {
        const std::size_t g = i >> kGroupBits;
        const std::uint32_t w = wide_[g];
        return w == kNarrow ? base_[g] + rel_[i] : wideStarts_[w + (i & (kGroup - 1))];
    }

    // Adds the start of the next line (never before the previous one).
    void push(std::uint64_t at) {
        const std::size_t inGroup = count_ & (kGroup - 1);
        if (inGroup == 0) {
            base_.push_back(at);
            wide_.push_back(kNarrow);
            rel_.push_back(0);
        } else {
            const std::size_t g = count_ >> kGroupBits;
            if (wide_[g] == kNarrow && at - base_[g] > 0xFFFF) {
                // The group outgrows 16-bit distances: its lines so far move to full offsets.
                wide_[g] = static_cast<std::uint32_t>(wideStarts_.size());
                for (std::size_t k = count_ - inGroup; k < count_; ++k) wideStarts_.push_back(base_[g] + rel_[k]);
            }
            if (wide_[g] == kNarrow) {
                rel_.push_back(static_cast<std::uint16_t>(at - base_[g]));
            } else {
                wideStarts_.push_back(at);
                rel_.push_back(0);
            }
        }
        ++count_;
    }

    void reserve(std::size_t lines) {
        rel_.reserve(lines);
        base_.reserve(lines / kGroup + 1);
        wide_.reserve(lines / kGroup + 1);
    }
    void clear() { *this = LineStarts(); }

    std::size_t heapBytes() const {
        return rel_.capacity() * sizeof(std::uint16_t) + base_.capacity() * sizeof(std::uint64_t) +
               wide_.capacity() * sizeof(std::uint32_t) + wideStarts_.capacity() * sizeof(std::uint64_t);
    }

private:
    static constexpr std::size_t kGroupBits = 8;
    static constexpr std::size_t kGroup = std::size_t{1} << kGroupBits;
    static constexpr std::uint32_t kNarrow = 0xFFFFFFFFu;

    std::size_t count_ = 0;
    std::vector<std::uint64_t> base_;       // per group: its first line's offset
    std::vector<std::uint32_t> wide_;       // per group: kNarrow, or where its offsets start in wideStarts_
    std::vector<std::uint16_t> rel_;        // per line: distance from its group's first line
    std::vector<std::uint64_t> wideStarts_; // full offsets of the lines of wide groups
};

} // namespace kivora
