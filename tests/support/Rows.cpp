/*
 * Builds a case name from a row description, collapsing separators into single underscores, with
 * none leading or trailing.
 */
#include "Rows.h"

#include <cctype>

std::string caseName(const std::string& description)
{
    std::string name;
    for (unsigned char c : description) {
        if (std::isalnum(c))
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}
