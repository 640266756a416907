// A list box's entries. The message list of a long run repeats the same few lines tens of
// thousands of times, so equal texts added close together share one copy: an entry
// costs a pointer, not a string.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace platform {

class ListBoxItems {
public:
    size_t size() const { return m_items.size(); }
    const std::string& operator[](size_t index) const { return *m_items[index]; }

    void insert(size_t index, const char* text) { m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), shared(text)); }
    void erase(size_t index) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index)); }
    void clear() { m_items.clear(); }

private:
    // The copy of text among the last few texts added, or a new one that joins them.
    std::shared_ptr<const std::string> shared(const char* text)
    {
        for (const auto& recent : m_recent)
            if (recent && *recent == text)
                return recent;
        auto copy = std::make_shared<const std::string>(text);
        m_recent[m_next++ % m_recent.size()] = copy;
        return copy;
    }

    std::deque<std::shared_ptr<const std::string>> m_items;
    std::array<std::shared_ptr<const std::string>, 4> m_recent;
    size_t m_next = 0;
};

} // namespace platform
