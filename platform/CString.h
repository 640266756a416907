// A byte string of UTF-8 text, with the operations and the printf-style Format the
// program uses. Format is type-safe: every argument carries its own type.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class CString;

namespace platform {

// One argument of Format: an integer widened to int64_t, or a text held as a view.
class FormatArg {
public:
    // Only integral types match, so a number such as a double has no constructor and does not
    // compile.
    template <typename T>
        requires std::is_integral_v<T>
    FormatArg(T value) : m_isText(false), m_number(static_cast<int64_t>(value)) {}
    // A null text becomes empty rather than being read.
    FormatArg(const char* text) : m_isText(true), m_text(text ? text : "") {}
    FormatArg(const std::string& text) : m_isText(true), m_text(text) {}
    FormatArg(const CString& text);

    bool isText() const { return m_isText; }
    int64_t number() const { return m_number; }
    std::string_view text() const { return m_text; }

private:
    bool m_isText;
    int64_t m_number = 0;
    // Only a view: the string it points into must outlive the FormatArg, which holds in Format
    // because the arguments live for the whole call.
    std::string_view m_text;
};

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);

} // namespace platform

class CString {
public:
    CString() = default;
    // Null becomes empty here, as in every const char* operation of this class.
    CString(const char* text) : m_text(text ? text : "") {}
    CString(const std::string& text) : m_text(text) {}
    CString(std::string&& text) : m_text(std::move(text)) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // The pointer belongs to m_text, and any change to the string invalidates it.
    operator const char*() const { return m_text.c_str(); }
    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    CString& operator=(const char* text) { m_text = text ? text : ""; return *this; }
    CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
    CString& operator+=(const char* text) { m_text += text ? text : ""; return *this; }
    CString& operator+=(char c) { m_text += c; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_text + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_text); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }

    // Each argument is wrapped in a FormatArg, and the finished text replaces m_text. formatText
    // builds its result completely before the assignment, so a CString formatted into itself is
    // read whole.
    template <typename... Args>
    void Format(const char* format, const Args&... args)
    {
        m_text = platform::formatText(format, {platform::FormatArg(args)...});
    }

private:
    std::string m_text;
};

// Defined after CString so that str() is known; the view points into that CString's own buffer.
inline platform::FormatArg::FormatArg(const CString& text) : m_isText(true), m_text(text.str()) {}
