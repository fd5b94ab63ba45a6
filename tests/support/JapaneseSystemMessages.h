#pragma once
// The C library's error texts in Japanese (UTF-8) for as long as the guard lives, where the
// system has the translations: a file error message then shows whether the system's text was
// converted to code page 932. The locale and LANGUAGE before are put back afterwards.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace testsupport {

class JapaneseSystemMessages {
public:
    JapaneseSystemMessages()
    {
        if (const char* language = std::getenv("LANGUAGE"))
            savedLanguage_ = language;
        savedLocale_ = std::setlocale(LC_ALL, nullptr);
        ::setenv("LANGUAGE", "ja", 1);
        // LANGUAGE counts only under a locale other than "C"; C.UTF-8 is always there.
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    ~JapaneseSystemMessages()
    {
        if (savedLanguage_)
            ::setenv("LANGUAGE", savedLanguage_->c_str(), 1);
        else
            ::unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, savedLocale_.c_str());
    }
    JapaneseSystemMessages(const JapaneseSystemMessages&) = delete;
    JapaneseSystemMessages& operator=(const JapaneseSystemMessages&) = delete;

    // False when the system has no Japanese texts (the texts stay ASCII and show nothing).
    static bool Available(int error)
    {
        const std::string text = std::strerror(error);
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return true;
        return false;
    }

private:
    std::optional<std::string> savedLanguage_;
    std::string savedLocale_;
};

} // namespace testsupport
