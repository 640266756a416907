#include "platform/CString.h"

namespace platform {

// Supports the conversions the program's texts use: %d, %i, %u, %x, %s, %c and %%.
// A conversion whose argument is missing produces nothing; an argument of the other
// kind is shown as what it is, so no argument is ever misread.
std::string formatText(std::string_view format, std::initializer_list<FormatArg> args)
{
    std::string out;
    out.reserve(format.size() + 16);
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        char conversion = format[++i];
        if (conversion == '%') {
            out += '%';
            continue;
        }
        if (next == args.end())
            continue;
        const FormatArg& arg = *next++;
        if (arg.isText()) {
            out += arg.text();
            continue;
        }
        switch (conversion) {
        case 'x': {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(arg.number()));
            out += buffer;
            break;
        }
        case 'c':
            out += static_cast<char>(arg.number());
            break;
        default:
            out += std::to_string(arg.number());
        }
    }
    return out;
}

} // namespace platform
