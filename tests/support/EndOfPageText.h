#pragma once

// A zero-terminated text whose NUL is the last readable byte before an inaccessible page: a
// reader that steps past the end of the text faults at once, with or without a sanitizer.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

class EndOfPageText
{
public:
    explicit EndOfPageText(const std::string& text)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t readable = (text.size() + 1 + page - 1) / page * page;
        mSize = readable + page;
        void* mapping = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::runtime_error("cannot map the test text");
        mMapping = static_cast<char*>(mapping);
        if (mprotect(mMapping + readable, page, PROT_NONE) != 0)
            throw std::runtime_error("cannot protect the page behind the test text");
        mText = mMapping + readable - (text.size() + 1);
        std::memcpy(mText, text.c_str(), text.size() + 1);
    }
    ~EndOfPageText() { munmap(mMapping, mSize); }
    EndOfPageText(const EndOfPageText&) = delete;
    EndOfPageText& operator=(const EndOfPageText&) = delete;

    const char* c_str() const { return mText; }

private:
    char* mMapping = nullptr;
    std::size_t mSize = 0;
    char* mText = nullptr;
};
