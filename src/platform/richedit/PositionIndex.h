#pragma once
// Where each paragraph of a rich text starts, counted two ways: in code page 932 bytes with a
// paragraph break counting two (CR LF), which is how the program addresses text, and in characters
// with a break counting one, which is how the text view addresses it. Kept lazily: a change
// invalidates from the first changed paragraph on, and the next query recounts from there only as
// far as it needs, so that a run of edits down a long text (a replace-all) recounts a few
// paragraphs each time rather than all that follow. The totals follow a change at once where its
// size is told.

#include <cstddef>
#include <vector>

namespace richedit {

class TPositionIndex {
public:
    // `lengthsOf(i)`: paragraph `i` has `bytes` bytes and `chars` characters, without its break.
    // Counts the starts of the paragraphs up to `last`; `last` == count gives the end entry.
    template <typename LengthsOf>
    void RefreshThrough(size_t last, size_t count, LengthsOf&& lengthsOf) const
    {
        Prepare(count);
        while (validCount_ <= last)
            CountNext(lengthsOf);
    }

    // The text's length: the end entry (the total plus the break the last paragraph does not
    // have), in bytes and in characters.
    template <typename LengthsOf>
    long long TotalBytes(size_t count, LengthsOf&& lengthsOf) const
    {
        CountTotals(count, lengthsOf);
        return totalBytes_;
    }
    template <typename LengthsOf>
    long long TotalChars(size_t count, LengthsOf&& lengthsOf) const
    {
        CountTotals(count, lengthsOf);
        return totalChars_;
    }

    // Paragraphs from `first` on changed (or were inserted or removed); the totals are counted
    // again when next asked for.
    void Invalidate(size_t first) noexcept
    {
        InvalidateStarts(first);
        totalsKnown_ = false;
    }
    // The same for a change that made the text `bytes` bytes and `chars` characters longer
    // (breaks counted): the totals follow without a count.
    void Changed(size_t first, long long bytes, long long chars) noexcept
    {
        InvalidateStarts(first);
        totalBytes_ += bytes;
        totalChars_ += chars;
    }

    // After RefreshThrough(i): the start of paragraph `i`.
    long long ByteStart(size_t i) const noexcept { return byteStarts_[i]; }
    long long CharStart(size_t i) const noexcept { return charStarts_[i]; }

    // The paragraph holding byte `pos` (its text or its break); `pos` at the very end gives the
    // last paragraph. Counts starts only up to that paragraph.
    template <typename LengthsOf>
    size_t ParagraphAtByte(long long pos, size_t count, LengthsOf&& lengthsOf) const
    {
        return ParagraphAt(byteStarts_, pos, count, lengthsOf);
    }
    template <typename LengthsOf>
    size_t ParagraphAtChar(long long pos, size_t count, LengthsOf&& lengthsOf) const
    {
        return ParagraphAt(charStarts_, pos, count, lengthsOf);
    }

private:
    // The paragraph holding `pos` in `starts` (byteStarts_ or charStarts_), counted that far.
    template <typename LengthsOf>
    size_t ParagraphAt(const std::vector<long long>& starts, long long pos, size_t count, LengthsOf& lengthsOf) const
    {
        Prepare(count);
        while (validCount_ <= count && starts[validCount_ - 1] <= pos)
            CountNext(lengthsOf);
        return Find(starts, pos);
    }

    void InvalidateStarts(size_t first) noexcept
    {
        if (first + 1 < validCount_)
            validCount_ = first + 1;
    }

    void Prepare(size_t count) const
    {
        if (byteStarts_.size() != count + 1) {
            byteStarts_.resize(count + 1);
            charStarts_.resize(count + 1);
            if (validCount_ > count + 1)
                validCount_ = count + 1;
        }
        if (validCount_ == 0) {
            byteStarts_[0] = 0;
            charStarts_[0] = 0;
            validCount_ = 1;
        }
    }

    template <typename LengthsOf>
    void CountNext(LengthsOf& lengthsOf) const
    {
        const size_t i = validCount_ - 1;
        const auto [bytes, chars] = lengthsOf(i);
        byteStarts_[i + 1] = byteStarts_[i] + bytes + 2;
        charStarts_[i + 1] = charStarts_[i] + chars + 1;
        ++validCount_;
    }

    template <typename LengthsOf>
    void CountTotals(size_t count, LengthsOf& lengthsOf) const
    {
        if (totalsKnown_)
            return;
        RefreshThrough(count, count, lengthsOf);
        totalBytes_ = byteStarts_[count];
        totalChars_ = charStarts_[count];
        totalsKnown_ = true;
    }

    // The last start that is <= pos among the paragraphs whose starts are counted (never the end
    // entry); the caller counted until a start beyond `pos` or the end.
    size_t Find(const std::vector<long long>& starts, long long pos) const noexcept
    {
        size_t lo = 0, hi = validCount_ - 1;  // answer in [lo, hi)
        if (hi == 0)
            return 0;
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
    mutable bool totalsKnown_ = false;
    mutable long long totalBytes_ = 0;
    mutable long long totalChars_ = 0;
};

} // namespace richedit
