#pragma once
// Where each paragraph of a rich text starts, counted two ways: in code page 932 bytes with a
// paragraph break counting two (CR LF), which is how the program addresses text, and in characters
// with a break counting one, which is how the text view addresses it. Kept lazily: a change
// invalidates from the first changed paragraph on, and the next query recounts from there.

#include <cstddef>
#include <vector>

namespace richedit {

class TPositionIndex {
public:
    // Paragraph `i` has `bytes` bytes and `chars` characters, without its break.
    template <typename LengthsOf>
    void Refresh(size_t count, LengthsOf&& lengthsOf) const
    {
        if (validCount_ == count + 1 && byteStarts_.size() == count + 1)
            return;
        if (validCount_ > count + 1)
            validCount_ = count + 1;
        byteStarts_.resize(count + 1);
        charStarts_.resize(count + 1);
        if (validCount_ == 0) {
            byteStarts_[0] = 0;
            charStarts_[0] = 0;
            validCount_ = 1;
        }
        for (size_t i = validCount_ - 1; i < count; ++i) {
            const auto [bytes, chars] = lengthsOf(i);
            byteStarts_[i + 1] = byteStarts_[i] + bytes + 2;
            charStarts_[i + 1] = charStarts_[i] + chars + 1;
        }
        validCount_ = count + 1;
    }

    // Paragraphs from `first` on changed (or were inserted or removed).
    void Invalidate(size_t first) noexcept
    {
        if (first + 1 < validCount_)
            validCount_ = first + 1;
    }

    // After Refresh: the start of paragraph `i`; `i` == count gives the total length plus the
    // break the last paragraph does not have.
    long long ByteStart(size_t i) const noexcept { return byteStarts_[i]; }
    long long CharStart(size_t i) const noexcept { return charStarts_[i]; }

    // After Refresh: the paragraph holding byte `pos` (its text or its break); `pos` at the very
    // end gives the last paragraph.
    size_t ParagraphAtByte(long long pos) const noexcept { return Find(byteStarts_, pos); }
    size_t ParagraphAtChar(long long pos) const noexcept { return Find(charStarts_, pos); }

private:
    static size_t Find(const std::vector<long long>& starts, long long pos) noexcept
    {
        // The last start that is <= pos, among the paragraphs (not the end entry).
        size_t lo = 0, hi = starts.size() - 1;  // answer in [lo, hi)
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (starts[mid] <= pos)
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }

    mutable std::vector<long long> byteStarts_;
    mutable std::vector<long long> charStarts_;
    mutable size_t validCount_ = 0;  // entries of the vectors that are right
};

} // namespace richedit
