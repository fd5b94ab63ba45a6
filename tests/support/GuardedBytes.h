#pragma once
// Bytes whose last one is followed by a page nobody may read: a scan that reads one byte past the
// end of what it was given stops the test with a fault instead of reading what happens to lie
// there.

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string_view>

namespace testsupport {

class GuardedBytes {
public:
    explicit GuardedBytes(std::string_view bytes)
    {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        dataPages_ = (bytes.size() + page - 1) / page * page;
        mappedSize_ = dataPages_ + page;
        void* mapped = ::mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        mapped_ = static_cast<char*>(mapped);
        if (::mprotect(mapped_ + dataPages_, page, PROT_NONE) != 0) {
            ::munmap(mapped_, mappedSize_);
            throw std::bad_alloc();
        }
        data_ = mapped_ + dataPages_ - bytes.size();
        if (!bytes.empty())
            std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes() { ::munmap(mapped_, mappedSize_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const char* data() const { return data_; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    char* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    size_t dataPages_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace testsupport
